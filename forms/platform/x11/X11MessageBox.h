// The modal box of the X11 backend: its text and an OK button in a small window of its own,
// centred on a monitor and above everything, titled like a dialog.
#pragma once

#include <forms/Types.h>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <string_view>

#include "X11Font.h"

namespace forms {

class X11MessageBox {
 public:
  X11MessageBox(Display* display, const TRect& centreOn, const std::string& text, const std::string& caption);
  ~X11MessageBox();
  X11MessageBox(const X11MessageBox&) = delete;
  X11MessageBox& operator=(const X11MessageBox&) = delete;

  ::Window Id() const { return window_; }
  void Paint();
  // True when the event closes the box: Return, Space or Escape, or a click on OK.
  bool Key(unsigned long keysym) const;
  bool Release(int x, int y) const;

 private:
  int TextWidth(std::string_view text);

  Display* display_;
  std::string text_;
  std::unique_ptr<X11Font> font_;
  XftDraw* draw_ = nullptr;
  XftColor ink_{};
  XftColor paper_{};
  XftColor edge_{};
  ::Window window_ = 0;
  int width_ = 0;
  int height_ = 0;
  TRect button_;
};

}  // namespace forms
