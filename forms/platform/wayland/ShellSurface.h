// A wl_surface in the role that shows it above everything the compositor allows.
//
// Where the compositor offers wlr-layer-shell (sway and other wlroots desks), the surface is
// in the overlay layer: above every normal and full-screen window, keyboard interactivity
// exclusive, so it has the keyboard while it is the top one; a cover is anchored to all four
// edges of its output with exclusive zone -1 (it covers panels too); a box is centred on its
// output. Nothing else can come above it but other overlay surfaces (a screen locker's, a
// later client's) and a session lock. Where the desk has session locks, a cover asks for the
// keyboard only once it is seen on an output: a surface under a lock is not.
//
// Elsewhere (Weston, GNOME, KDE) it is an xdg_toplevel: a cover asks to be full-screen on its
// output, a box is a plain window. There nothing is promised: the compositor stacks it as it
// likes (another window may come above, a box cannot be placed or kept over the cover), and
// whether it gets the keyboard is the compositor's choice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct wl_compositor;
struct wl_output;
struct wl_surface;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct wl_array;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace forms {

struct Shells {
  wl_compositor* Compositor = nullptr;
  xdg_wm_base* WmBase = nullptr;
  zwlr_layer_shell_v1* LayerShell = nullptr;
  // The desk has session locks (ext-session-lock-v1), which no other client can see: a cover
  // asks for the keyboard only once it is seen on an output, which a surface under a lock
  // never is (sway 1.10 gives a new overlay the keyboard while the session is locked).
  bool SessionLocks = false;
};

class ShellSurface {
 public:
  // A cover fills its output; a box has the size given (at least 1 by 1).
  enum class Kind { Cover, Box };
  ShellSurface(const Shells& shells, Kind kind, wl_output* output, int width, int height, const std::string& title);
  ~ShellSurface();
  ShellSurface(const ShellSurface&) = delete;
  ShellSurface& operator=(const ShellSurface&) = delete;

  wl_surface* Surface() const { return surface_; }
  bool HasTitle() const { return toplevel_ != nullptr; }
  void SetTitle(std::string_view title);
  // The compositor has configured it: buffers may be attached from now on.
  bool Configured() const { return configured_; }
  // True once after each configure, which wants a new frame.
  bool TakeConfigure();
  // The size, in logical pixels, the last configure asked for; 0 by 0 when it left it to us.
  int ConfiguredWidth() const { return width_; }
  int ConfiguredHeight() const { return height_; }
  // What of the surface is the window (a toplevel's geometry, its sub-surfaces beyond it
  // aside): for the compositor, which holds a full-screen window to the size it asked for.
  void SetGeometry(int width, int height);
  // The compositor will not show it again (its output went): it is to be destroyed.
  bool Closed() const { return closed_; }
  // True once after the user or the compositor asked it to close.
  bool TakeCloseRequest();
  // A layer surface can ask for the keyboard again after another surface took it; a toplevel
  // has no such way.
  bool CanAskForKeyboard() const { return layer_ != nullptr; }
  void AskForKeyboard();
  // Whether the compositor shows it on an output (wl_surface.enter), as it does not show a
  // surface under a session lock.
  bool Seen() const { return seen_; }
  // Where the desk has session locks, a cover waits to be seen before it takes the keyboard.
  bool WaitsToBeSeen() const { return waitsToBeSeen_; }

 private:
  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                             uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1*);
  static void XdgConfigure(void* data, xdg_surface* surface, uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*);
  static void ToplevelClose(void* data, xdg_toplevel*);
  static void Entered(void* data, wl_surface*, wl_output*);

  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int pendingWidth_ = 0;  // a toplevel's, until its xdg_surface configure applies it
  int pendingHeight_ = 0;
  bool configured_ = false;
  bool seen_ = false;
  bool waitsToBeSeen_ = false;
  bool configure_ = false;
  bool closed_ = false;
  bool closeRequest_ = false;
};

}  // namespace forms
