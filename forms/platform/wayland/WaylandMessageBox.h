// The modal box of the Wayland backend: its text and an OK button on a surface of its own,
// in the overlay layer above the clock and centred on the first output where the compositor
// has layer-shell (made after the clock's surfaces, so it takes the keyboard), else a plain
// xdg_toplevel that the compositor places. Drawn once, into one buffer.
#pragma once

#include <forms/Types.h>

#include <memory>
#include <string>

#include "ShellSurface.h"
#include "ShmBuffer.h"
#include "WaylandFonts.h"

namespace forms {

class WaylandMessageBox {
 public:
  WaylandMessageBox(const Shells& shells, wl_shm* shm, WaylandFonts& fonts, wl_output* output,
                    const std::string& text, const std::string& caption);
  ~WaylandMessageBox();
  WaylandMessageBox(const WaylandMessageBox&) = delete;
  WaylandMessageBox& operator=(const WaylandMessageBox&) = delete;

  wl_surface* Surface() const { return shell_.Surface(); }
  // Attaches the picture once the compositor has configured the surface; true when it sent anything.
  bool Update();
  // True when the event closes the box: Return, Space or Escape, or a click on OK; or the
  // compositor or the user closing it.
  bool Key(unsigned long keysym) const;
  bool Release(int x, int y) const { return button_.Contains(x, y); }
  bool Closing() { return shell_.Closed() || shell_.TakeCloseRequest(); }

 private:
  void Draw(const std::string& text);

  wl_shm* shm_;
  WaylandFonts& fonts_;
  FontId font_;
  int width_;
  int height_;
  TRect button_;
  ShellSurface shell_;
  std::unique_ptr<ShmBuffer> picture_;
  bool shown_ = false;
};

}  // namespace forms
