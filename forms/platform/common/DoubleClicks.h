// Tells the second press of a double click, for backends whose system does not: the same
// button on the same window within 500 ms and 2 pixels each way of the first press, as
// Windows counts by default. The press after a double click starts afresh.
#pragma once

#include <forms/Platform.h>

#include <cstdint>
#include <cstdlib>

namespace forms {

class DoubleClicks {
 public:
  // Call for every press, with desktop coordinates and a monotonic time in microseconds.
  bool Press(WindowId window, TMouseButton button, int x, int y, std::int64_t nowMicros) {
    const bool second = armed_ && window == window_ && button == button_ && std::abs(x - x_) <= 2 &&
                        std::abs(y - y_) <= 2 && nowMicros - at_ <= 500'000;
    armed_ = !second;
    window_ = window;
    button_ = button;
    x_ = x;
    y_ = y;
    at_ = nowMicros;
    return second;
  }

 private:
  bool armed_ = false;
  WindowId window_ = 0;
  TMouseButton button_ = TMouseButton::mbLeft;
  int x_ = 0;
  int y_ = 0;
  std::int64_t at_ = 0;
};

}  // namespace forms
