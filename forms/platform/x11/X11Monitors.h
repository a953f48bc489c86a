// The monitors of an X screen, in the server's order: RandR 1.5 monitors where the server
// has them, else Xinerama's screens, else the whole screen.
#pragma once

#include <forms/Types.h>

#include <X11/Xlib.h>

#include <vector>

namespace forms {

class X11Monitors {
 public:
  explicit X11Monitors(Display* display);
  // The list taken now, left as it was when the monitors change.
  std::size_t Count() const { return last_.size(); }
  // Monitor i's rectangle, read from the server afresh; a monitor gone keeps its last one.
  TRect Rect(std::size_t i);

 private:
  enum class Source { RandR, Xinerama, Screen };
  std::vector<TRect> Query() const;

  Display* display_;
  Source source_ = Source::Screen;
  std::vector<unsigned long> names_;  // RandR monitor names, to find a monitor again
  std::vector<TRect> last_;
};

}  // namespace forms
