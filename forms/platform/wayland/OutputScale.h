// Wayland lays the desktop out in logical pixels, and each output draws a logical pixel as
// `scale` device pixels of its own. The window library works in device pixels, as Windows' and
// X's do, so that text is drawn at the output's own resolution and a 20-pixel move is 20 of the
// screen's: here is the desktop in device pixels.
#pragma once

#include <forms/Types.h>

#include <vector>

namespace forms {

struct LogicalOutput {
  TRect Rect;     // logical place and size
  int Scale = 1;  // device pixels a logical pixel, as wl_output gives it: a fractional scale
                  // rounded up, which the compositor scales down itself
};

// Each output's rectangle in device pixels: its size times its scale, its place moved right by
// what the outputs wholly to its left grew, and down by what those wholly above it grew, so
// that outputs that lay side by side still do, and none comes to overlap another.
std::vector<TRect> DeviceRects(const std::vector<LogicalOutput>& outputs);

}  // namespace forms
