/* wlfloor: the least a Wayland clock of Velumo's kind can cost. On every output it shows an
 * overlay layer surface as large as the output, black at alpha 240 (one pixel stretched by
 * wp_viewporter), with a synchronised sub-surface of one digit's cell (85 x 160 pixels) that is
 * drawn again once a second, into whichever of its two buffers the compositor has given back,
 * and committed with its parent. It wakes on the same steady 109.375 ms spacing as Velumo's
 * clock timer and reads the socket only when poll() says there is something to read. Whatever
 * Velumo costs above this is its own.
 *
 * Built by bench/clocks.py with the layer-shell and viewporter glue made by wayland-scanner. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"

enum { kCellWidth = 85, kCellHeight = 160, kMaxOutputs = 8 };

/* One shared-memory image. The compositor reads the same memory that pixels maps, so a cell is
   redrawn only while busy is 0: tick sets it on commit and released clears it. */
struct buffer {
  struct wl_buffer* buffer;
  uint32_t* pixels;
  int busy;
};

/* What is shown on one output: the full-size layer surface and, above it, the cell with its two
   buffers. Until configured is set, tick leaves the cover alone. */
struct cover {
  struct wl_output* output;
  struct wl_surface* surface;
  struct zwlr_layer_surface_v1* layer;
  struct wl_surface* cell;
  struct wl_subsurface* sub;
  struct buffer cells[2];
  int configured;
};

static struct wl_compositor* compositor;
static struct wl_subcompositor* subcompositor;
static struct wl_shm* shm;
static struct wp_viewporter* viewporter;
static struct zwlr_layer_shell_v1* layer_shell;
/* Static storage keeps the addresses fixed, which matters because the layer listener is handed a
   pointer to its element. */
static struct cover covers[kMaxOutputs];
static int output_count;

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static void released(void* data, struct wl_buffer* buffer) {
  (void)buffer;
  ((struct buffer*)data)->busy = 0;
}
static const struct wl_buffer_listener buffer_listener = {released};

/* Makes a buffer of one solid colour, four bytes a pixel without row padding, so a cell takes 85 *
   160 * 4 = 54400 bytes. The program exits if the memory cannot be had. */
static void make_buffer(struct buffer* b, int width, int height, uint32_t pixel) {
  const size_t size = (size_t)width * height * 4;
  const int fd = memfd_create("wlfloor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, (off_t)size) != 0) exit(1);
  b->pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (b->pixels == MAP_FAILED) exit(1);
  for (size_t i = 0; i < size / 4; ++i) b->pixels[i] = pixel;
  struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, (int32_t)size);
  b->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
  /* The buffer keeps the pool's memory alive on the compositor's side, and the mapping outlasts
     the descriptor, so both handles can go at once. */
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b->buffer, &buffer_listener, b);
}

/* Answers the compositor's size proposal. The acknowledgement has to precede the commit that
   attaches the first buffer. Later proposals are acknowledged but change nothing, so the size
   stays that of the first one. */
static void configure(void* data, struct zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                      uint32_t height) {
  struct cover* c = data;
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (c->configured) return;
  c->configured = 1;
  struct buffer pixel;
  make_buffer(&pixel, 1, 1, 0xF0000000u); /* black at alpha 240, premultiplied */
  struct wp_viewport* viewport = wp_viewporter_get_viewport(viewporter, c->surface);
  /* Stretches the single pixel over the whole surface: for a 1920 x 1080 proposal one pixel of
     memory covers the output. */
  wp_viewport_set_destination(viewport, (int32_t)width, (int32_t)height);
  wl_surface_attach(c->surface, pixel.buffer, 0, 0);
  wl_surface_damage_buffer(c->surface, 0, 0, 1, 1);
  wl_surface_commit(c->surface);
}
static void closed(void* data, struct zwlr_layer_surface_v1* layer) {
  (void)data;
  (void)layer;
  /* Losing the surface on one output ends the whole program, not just that cover. */
  exit(0);
}
static const struct zwlr_layer_surface_v1_listener layer_listener = {configure, closed};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (!strcmp(interface, wl_compositor_interface.name)) {
    /* Version 4 is the first whose surfaces accept wl_surface_damage_buffer, which configure and
       tick both use. */
    compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
  } else if (!strcmp(interface, wl_subcompositor_interface.name)) {
    subcompositor = wl_registry_bind(registry, name, &wl_subcompositor_interface, 1);
  } else if (!strcmp(interface, wl_shm_interface.name)) {
    shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
  } else if (!strcmp(interface, wp_viewporter_interface.name)) {
    viewporter = wl_registry_bind(registry, name, &wp_viewporter_interface, 1);
  } else if (!strcmp(interface, zwlr_layer_shell_v1_interface.name)) {
    /* Interfaces that are not announced leave their pointers null, which main checks after the
       roundtrip. */
    layer_shell = wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1);
  } else if (!strcmp(interface, wl_output_interface.name) && output_count < kMaxOutputs) {
    covers[output_count++].output = wl_registry_bind(registry, name, &wl_output_interface, 1);
  }
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

/* Sets up one output's surfaces without drawing anything. The layer surface must first be
   committed without a buffer; the compositor replies with the configure event, and only there is
   the background attached. */
static void show(struct cover* c) {
  c->surface = wl_compositor_create_surface(compositor);
  c->layer = zwlr_layer_shell_v1_get_layer_surface(layer_shell, c->surface, c->output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "wlfloor");
  zwlr_layer_surface_v1_add_listener(c->layer, &layer_listener, c);
  zwlr_layer_surface_v1_set_anchor(c->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  /* Zero in both directions leaves the size to the compositor, which is allowed only because
     opposite edges are anchored. */
  zwlr_layer_surface_v1_set_size(c->layer, 0, 0);
  /* With -1 the surface also extends under or over panels instead of being moved clear of the
     space they reserve. */
  zwlr_layer_surface_v1_set_exclusive_zone(c->layer, -1);
  c->cell = wl_compositor_create_surface(compositor);
  /* A new sub-surface starts out synchronised, so what is committed to the cell waits for the
     parent's next commit. */
  c->sub = wl_subcompositor_get_subsurface(subcompositor, c->cell, c->surface);
  wl_subsurface_set_position(c->sub, 100, 100);
  wl_surface_commit(c->surface);
}

/* The cell in the other colour of two, premultiplied at alpha 240, into a buffer the
 * compositor does not hold. */
static void tick(struct cover* c, int odd) {
  if (!c->configured) return;
  struct buffer* b = c->cells[0].busy ? &c->cells[1] : &c->cells[0];
  /* With both buffers still held, this second's drawing is skipped rather than overwriting pixels
     the compositor may be reading. */
  if (b->busy) return;
  const uint32_t pixel = odd ? 0xF0007878u : 0xF0006060u;
  for (int i = 0; i < kCellWidth * kCellHeight; ++i) b->pixels[i] = pixel;
  wl_surface_attach(c->cell, b->buffer, 0, 0);
  wl_surface_damage_buffer(c->cell, 0, 0, kCellWidth, kCellHeight);
  /* The order counts: this commit only stores the cell's new state, and the parent's commit below
     makes it visible. */
  wl_surface_commit(c->cell);
  b->busy = 1;
  wl_surface_commit(c->surface);
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) return 1;
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  /* Waits until the registry's initial announcements have been handled, so that the check below
     sees everything bound by global. */
  wl_display_roundtrip(display);
  if (!compositor || !subcompositor || !shm || !viewporter || !layer_shell || !output_count) return 1;
  for (int i = 0; i < output_count; ++i) {
    /* The cells are made after the surfaces are requested, yet before any configure event can be
       handled, since events are next dispatched in the loop. */
    show(&covers[i]);
    make_buffer(&covers[i].cells[0], kCellWidth, kCellHeight, 0xF0006060u);
    make_buffer(&covers[i].cells[1], kCellWidth, kCellHeight, 0xF0006060u);
  }
  wl_display_flush(display);

  /* 109375 microseconds. */
  const long long period = 7 * 15625;
  long long due = now_us() + period, second = now_us() + 1000000;
  int odd = 0;
  for (;;) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    /* The wait is rounded up to whole milliseconds below, 109375 microseconds giving 110. Rounding
       down would wake the loop early and leave it spinning through the last fraction. */
    const long long wait = due - now_us();
    struct pollfd connection = {wl_display_get_fd(display), POLLIN, 0};
    if (wait > 0 && poll(&connection, 1, (int)((wait + 999) / 1000)) > 0) {
      /* Each successful prepare_read has to be paired with one read or one cancel, hence the two
         branches. Reading only queues the events; their listeners run in the dispatch below. */
      if (wl_display_read_events(display) < 0) return 1;
    } else {
      wl_display_cancel_read(display);
    }
    /* Runs released and configure before the drawing below, so tick sees buffers that have just
       been given back. */
    if (wl_display_dispatch_pending(display) < 0) return 1;
    const long long now = now_us();
    /* Stepping from the old due time, not from now, keeps lateness from adding up. After a long
       delay the loop skips poll and advances one period per pass until it has caught up. */
    if (now >= due) due += period;
    /* Looked at only when the loop wakes: without socket traffic the first drawing comes at the
       tenth wake, 1093750 microseconds in, as the ninth is at 984375. */
    if (now >= second) {
      second += 1000000;
      odd = !odd;
      for (int i = 0; i < output_count; ++i) tick(&covers[i], odd);
      /* Also sends what configure queued during dispatch, as the loop has no other explicit flush. */
      if (wl_display_flush(display) < 0) return 1;
    }
  }
}
