// Wayland lays the desktop out in logical pixels, and each output draws a logical pixel as
// `scale` device pixels of its own. The window library works in device pixels, as Windows' and
// X's do, so that text is drawn at the output's own resolution and a 20-pixel move is 20 of the
// screen's: here is the desktop in device pixels. Scales are in 120ths, as fractional scaling
// speaks of them: 120 is 100 %, 180 is 150 %.
#pragma once

#include <forms/Types.h>

#include <vector>

namespace forms {

constexpr int kScaleUnit = 120;

struct LogicalOutput {
  TRect Rect;              // logical place and size
  int Scale = kScaleUnit;  // device pixels a logical pixel, in 120ths
  bool InDevicePixels = false;  // Rect is in device pixels already (LaidOutInDevicePixels)
};

// Whether the compositor lays its desktop out in device pixels while its surfaces are in
// logical ones, as mutter does by default: the output's logical size is its mode's, and
// wl_output's scale says how many device pixels a surface's pixel takes.
bool LaidOutInDevicePixels(int modeWidth, int modeHeight, const TRect& logical, int integerScale);

// An output's scale. In a desktop laid out in device pixels, wl_output's; where the compositor
// draws fractional scales itself (it offers wp_fractional_scale_v1), its mode's size over its
// logical size; else wl_output's integer scale, a fractional one rounded up, which the
// compositor then scales down itself.
int ScaleOf(int modeWidth, int modeHeight, const TRect& logical, int integerScale, bool fractional);

// A length of logical pixels in device ones, rounded.
int ToDevice(int logical, int scale);
// The fewest device pixels that are whole logical pixels too: surfaces lie on this grid.
int DeviceStep(int scale);
// A length of device pixels on that grid in logical ones.
int ToLogical(int device, int scale);

// Each output's rectangle in device pixels: its size times its scale, its place moved right by
// what the outputs wholly to its left grew, and down by what those wholly above it grew, so
// that outputs that lay side by side still do, and none comes to overlap another. An output
// laid out in device pixels already neither grows nor moves.
std::vector<TRect> DeviceRects(const std::vector<LogicalOutput>& outputs);

}  // namespace forms
