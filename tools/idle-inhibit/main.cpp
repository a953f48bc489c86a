// idle-inhibit: holds an inhibitor of idleness for the end-to-end tests of velumo-idle, as a
// video player holds one while it plays: a Wayland idle inhibitor on a small window of its own
// ("wayland"), or an org.freedesktop.ScreenSaver inhibitor on the session bus ("screensaver").
// It says "ready" once the inhibitor is held, lets it go at a line "release" ("released"), and
// ends at the end of its input, the bus then dropping what it still holds.
#include <poll.h>
#include <sys/mman.h>
#include <systemd/sd-bus.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "idle-inhibit-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace {

// Holds one idle inhibitor, over Wayland or over D-Bus, and talks to its driver by lines on stdin
// and stdout. The one argument picks the mode, whose result becomes the exit status. The Wayland
// mode collects the compositor's globals in a struct filled by listener callbacks, shows a window,
// then waits on stdin and the compositor together. The D-Bus mode makes one call, keeps the cookie
// it gets and then only reads stdin.
struct Wayland {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zwp_idle_inhibit_manager_v1* inhibits = nullptr;
  bool configured = false;
};

// Called for each global the compositor announces, while HoldWayland waits in its first roundtrip.
// Names that match none of the four are passed over, and a global not offered leaves its pointer
// null, which HoldWayland tests afterwards.
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* w = static_cast<Wayland*>(data);
  const std::string_view what = interface;
  if (what == wl_compositor_interface.name) {
    w->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  } else if (what == wl_shm_interface.name) {
    w->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (what == xdg_wm_base_interface.name) {
    w->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (what == zwp_idle_inhibit_manager_v1_interface.name) {
    w->inhibits = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
}

// A white window of 64 by 64, shown: an inhibitor holds only while its surface is seen.
int HoldWayland() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return std::puts("no Wayland compositor"), 1;
  Wayland w;
  // Static because libwayland keeps the pointer to a listener, not a copy of it.
  static const wl_registry_listener registryListener{Global, [](void*, wl_registry*, uint32_t) {}};
  wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &w);
  wl_display_roundtrip(display);
  if (!w.compositor || !w.shm || !w.wmBase || !w.inhibits) return std::puts("no idle inhibitors here"), 1;
  static const xdg_wm_base_listener baseListener{[](void*, xdg_wm_base* b, uint32_t s) { xdg_wm_base_pong(b, s); }};
  xdg_wm_base_add_listener(w.wmBase, &baseListener, nullptr);
  wl_surface* surface = wl_compositor_create_surface(w.compositor);
  xdg_surface* xdg = xdg_wm_base_get_xdg_surface(w.wmBase, surface);
  static const xdg_surface_listener surfaceListener{[](void* data, xdg_surface* s, uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    static_cast<Wayland*>(data)->configured = true;
  }};
  xdg_surface_add_listener(xdg, &surfaceListener, &w);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
  xdg_toplevel_set_title(toplevel, "idle-inhibit");
  // xdg-shell wants a first commit with no buffer. The compositor answers it with a configure
  // event, and only after that is acknowledged may a buffer be attached.
  wl_surface_commit(surface);
  while (!w.configured && wl_display_dispatch(display) >= 0) {
  }
  // XRGB8888 takes 4 bytes a pixel, so a row is 64 * 4 = 256 bytes and the whole buffer 256 * 64 =
  // 16384.
  constexpr int kSide = 64, kStride = kSide * 4, kSize = kStride * kSide;
  // A memory file has a descriptor that can be sent to the compositor, which then reads the same
  // pages that are filled here.
  const int fd = memfd_create("idle-inhibit", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, kSize) != 0) return std::puts("no memory for the window"), 1;
  void* pixels = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  std::memset(pixels, 0xff, kSize);
  wl_shm_pool* pool = wl_shm_create_pool(w.shm, fd, kSize);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kStride, WL_SHM_FORMAT_XRGB8888);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, kSide, kSide);
  zwp_idle_inhibitor_v1* inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(w.inhibits, surface);
  wl_surface_commit(surface);
  // The roundtrip returns once the compositor has handled the requests above, so "ready" is not
  // printed ahead of them.
  wl_display_roundtrip(display);
  std::puts("ready");
  // Stdout to a pipe is buffered in full, so without the flush a waiting test would not see the
  // line.
  std::fflush(stdout);
  // The compositor's pings are answered while the inhibitor is held.
  for (std::string line;;) {
    pollfd fds[2] = {{0, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    // Requests queue in the client until flushed; a pong left there would wait as long as poll
    // sleeps.
    wl_display_flush(display);
    if (poll(fds, 2, -1) < 0) break;
    if (fds[1].revents && wl_display_dispatch(display) < 0) break;
    // Only the compositor had something to say. Going on to getline would block, and its pings
    // would go unanswered.
    if (!fds[0].revents) continue;
    if (!std::getline(std::cin, line)) break;
    // The inhibitor is null after the first release, so a repeated "release" does nothing and
    // prints nothing.
    if (line == "release" && inhibitor) {
      zwp_idle_inhibitor_v1_destroy(inhibitor);
      inhibitor = nullptr;
      wl_display_roundtrip(display);
      std::puts("released");
      std::fflush(stdout);
    }
  }
  wl_display_disconnect(display);
  return 0;
}

int HoldScreenSaver() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return std::puts("no session bus"), 1;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  std::uint32_t cookie = 0;
  // "ss" passes two strings, the application's name and the reason. The reply is read only if the
  // call succeeded, and its "u" is the cookie UnInhibit must give back.
  if (sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                         "org.freedesktop.ScreenSaver", "Inhibit", &error, &reply, "ss", "idle-inhibit",
                         "a test holds it") < 0 ||
      sd_bus_message_read(reply, "u", &cookie) < 0) {
    // The message is null when the call went through but its reply could not be read as a number.
    std::printf("Inhibit failed: %s\n", error.message ? error.message : "no answer");
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    if (line != "release") continue;
    sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                       "org.freedesktop.ScreenSaver", "UnInhibit", nullptr, nullptr, "u", cookie);
    std::puts("released");
    std::fflush(stdout);
  }
  sd_bus_flush_close_unref(bus);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (what == "wayland") return HoldWayland();
  if (what == "screensaver") return HoldScreenSaver();
  // Status 2 marks wrong usage, apart from the 1 that either mode returns when it cannot set up
  // its inhibitor.
  std::fputs("usage: idle-inhibit wayland|screensaver\n", stderr);
  return 2;
}
