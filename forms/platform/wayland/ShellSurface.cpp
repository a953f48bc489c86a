#include "ShellSurface.h"

#include <wayland-client.h>

#include <algorithm>
#include <utility>

#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace forms {

namespace {
void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
}  // namespace

ShellSurface::ShellSurface(const Shells& shells, Kind kind, wl_output* output, int width, int height,
                           const std::string& title)
    : surface_(wl_compositor_create_surface(shells.Compositor)) {
  const auto w = static_cast<uint32_t>(std::max(width, 1)), h = static_cast<uint32_t>(std::max(height, 1));
  static const wl_surface_listener outputListener{Entered, [](void*, wl_surface*, wl_output*) {}};
  wl_surface_add_listener(surface_, &outputListener, this);
  if (shells.LayerShell) {
    static const zwlr_layer_surface_v1_listener listener{LayerConfigure, LayerClosed};
    layer_ = zwlr_layer_shell_v1_get_layer_surface(shells.LayerShell, surface_, output,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "velumo");
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    if (kind == Kind::Cover) {
      zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
      zwlr_layer_surface_v1_set_size(layer_, 0, 0);
    } else {
      zwlr_layer_surface_v1_set_size(layer_, w, h);
    }
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    waitsToBeSeen_ = shells.SessionLocks && kind == Kind::Cover;
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, waitsToBeSeen_
                                                                 ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE
                                                                 : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  } else if (shells.WmBase) {
    static const xdg_surface_listener surfaceListener{XdgConfigure};
    static const xdg_toplevel_listener toplevelListener{ToplevelConfigure, ToplevelClose, ToplevelBounds,
                                                        ToplevelCapabilities};
    xdgSurface_ = xdg_wm_base_get_xdg_surface(shells.WmBase, surface_);
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
    xdg_toplevel_set_app_id(toplevel_, "velumo");
    xdg_toplevel_set_title(toplevel_, title.c_str());
    if (kind == Kind::Cover) {
      xdg_toplevel_set_fullscreen(toplevel_, output);
    } else {
      // A box keeps its size: the compositor has nothing to tile or stretch.
      xdg_toplevel_set_min_size(toplevel_, static_cast<int32_t>(w), static_cast<int32_t>(h));
      xdg_toplevel_set_max_size(toplevel_, static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
  }
  // The first commit carries no buffer: it asks for the configure.
  wl_surface_commit(surface_);
}

// The order is the protocol's: the toplevel goes before its xdg_surface, and either role before
// the wl_surface beneath it. The other way round is a protocol error, which ends the whole
// connection.
ShellSurface::~ShellSurface() {
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  if (toplevel_) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
}

void ShellSurface::SetTitle(std::string_view title) {
  // The copy adds the terminating zero, which a string_view need not have. A layer surface has no
  // title, so the call does nothing there.
  if (toplevel_) xdg_toplevel_set_title(toplevel_, std::string(title).c_str());
}

// KWin takes a layer surface's exclusive keyboard for "on demand", so a window mapped later
// is activated over it; turning the interactivity off and on again, each committed, makes it
// give the keyboard back (not while its own lock screen is up).
void ShellSurface::AskForKeyboard() {
  if (!layer_) return;
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  wl_surface_commit(surface_);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  wl_surface_commit(surface_);
}

// Several configures between two calls count as one: a single new frame answers them all.
bool ShellSurface::TakeConfigure() { return std::exchange(configure_, false); }

bool ShellSurface::TakeCloseRequest() { return std::exchange(closeRequest_, false); }

void ShellSurface::SetGeometry(int width, int height) {
  if (xdgSurface_) xdg_surface_set_window_geometry(xdgSurface_, 0, 0, std::max(width, 1), std::max(height, 1));
}

void ShellSurface::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                                  uint32_t height) {
  auto* self = static_cast<ShellSurface*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  self->width_ = static_cast<int>(width);
  self->height_ = static_cast<int>(height);
  self->configured_ = self->configure_ = true;
}

void ShellSurface::LayerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<ShellSurface*>(data)->closed_ = true; }

void ShellSurface::XdgConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* self = static_cast<ShellSurface*>(data);
  xdg_surface_ack_configure(surface, serial);
  self->width_ = self->pendingWidth_;
  self->height_ = self->pendingHeight_;
  self->configured_ = self->configure_ = true;
}

void ShellSurface::ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* self = static_cast<ShellSurface*>(data);
  self->pendingWidth_ = std::max(width, 0);
  self->pendingHeight_ = std::max(height, 0);
}

void ShellSurface::Entered(void* data, wl_surface* surface, wl_output*) {
  auto* self = static_cast<ShellSurface*>(data);
  if (std::exchange(self->seen_, true) || !self->waitsToBeSeen_) return;
  zwlr_layer_surface_v1_set_keyboard_interactivity(self->layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  wl_surface_commit(surface);
}

// Only a wish: the surface stays up until its owner destroys it.
void ShellSurface::ToplevelClose(void* data, xdg_toplevel*) { static_cast<ShellSurface*>(data)->closeRequest_ = true; }

}  // namespace forms
