// The modal box of the Wayland backend: its text and an OK button, drawn once into one buffer.
// Over a clock window it is a sub-surface of that window, centred on it: above the clock on
// every compositor (sway stacks a later overlay surface below the earlier ones), and the keys
// the window gets are the box's while it is up. Where no clock window is there to hold it, it
// is a surface of its own (ShellSurface): an overlay layer surface centred on its output with
// the keyboard, or a plain xdg_toplevel that the compositor places.
#pragma once

#include <forms/Types.h>

#include <memory>
#include <string>

#include "ShellSurface.h"
#include "ShmBuffer.h"
#include "WaylandFonts.h"
#include "WaylandWindow.h"

struct wp_viewport;

namespace forms {

class WaylandMessageBox {
 public:
  // Over `over` (a clock window's surface of the size given, in device pixels) when there is
  // one, else on `output`; drawn at the output's scale, device pixels a logical one in 120ths.
  WaylandMessageBox(const SurfaceMakers& makers, WaylandFonts& fonts, wl_surface* over, const TRect& overSize,
                    wl_output* output, int scale, const std::string& text, const std::string& caption);
  ~WaylandMessageBox();
  WaylandMessageBox(const WaylandMessageBox&) = delete;
  WaylandMessageBox& operator=(const WaylandMessageBox&) = delete;

  wl_surface* Surface() const { return surface_; }
  // Attaches the picture once the compositor has configured the surface; true when it sent anything.
  bool Update();
  // True when the event closes the box: Return, Space or Escape, or a click on OK; or the
  // compositor or the user closing it.
  bool Key(unsigned long keysym) const;
  // x and y in device pixels.
  bool Release(int x, int y) const { return button_.Contains(x, y); }
  bool Closing() { return shell_ && (shell_->Closed() || shell_->TakeCloseRequest()); }

 private:
  void Draw(const std::string& text);

  SurfaceMakers makers_;
  WaylandFonts& fonts_;
  int scale_;
  FontId font_;
  int width_;
  int height_;
  TRect button_;
  std::unique_ptr<ShellSurface> shell_;  // when it is a surface of its own
  wl_surface* ownSurface_ = nullptr;     // when it is a sub-surface
  wl_subsurface* sub_ = nullptr;
  wp_viewport* viewport_ = nullptr;  // on a scaled output: the device-sized picture shown at logical size
  wl_surface* surface_ = nullptr;
  std::unique_ptr<ShmBuffer> picture_;
  bool shown_ = false;
};

}  // namespace forms
