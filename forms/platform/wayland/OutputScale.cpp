/*
 * Converts lengths between logical and device pixels, rounded to nearest, and lays the outputs out
 * again in device pixels with the same conversion.
 */
#include "OutputScale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace forms {

int ScaleOf(int modeWidth, int modeHeight, const TRect& logical, int integerScale, bool fractional) {
  const int logicalLong = std::max(logical.Width, logical.Height);
  const int modeLong = std::max(modeWidth, modeHeight);  // either way round, as the output turns
  if (fractional && logicalLong > 0 && modeLong > 0) {
    // A mode 2560 long shown as 2048 logical gives 120 * 2560 / 2048 = 150, which is 125 %.
    return static_cast<int>(std::lround(static_cast<double>(kScaleUnit) * modeLong / logicalLong));
  }
  return std::max(integerScale, 1) * kScaleUnit;
}

int ToDevice(int logical, int scale) {
  return static_cast<int>(std::lround(static_cast<double>(logical) * scale / kScaleUnit));
}

// At 150 the common divisor is 30, so the step is 5: five device pixels are four logical ones.
int DeviceStep(int scale) { return scale / std::gcd(scale, kScaleUnit); }

int ToLogical(int device, int scale) {
  return static_cast<int>(std::lround(static_cast<double>(device) * kScaleUnit / scale));
}

std::vector<TRect> DeviceRects(const std::vector<LogicalOutput>& outputs) {
  std::vector<TRect> rects;
  rects.reserve(outputs.size());
  for (const LogicalOutput& o : outputs) {
    TRect r{o.Rect.Left, o.Rect.Top, ToDevice(o.Rect.Width, o.Scale), ToDevice(o.Rect.Height, o.Scale)};
    for (const LogicalOutput& other : outputs) {
      // Tested on logical places, so the order of outputs does not matter: one 1920 wide at 180
      // grows to 2880 and pushes its right neighbour by 960.
      if (other.Rect.Right() <= o.Rect.Left) r.Left += ToDevice(other.Rect.Width, other.Scale) - other.Rect.Width;
      if (other.Rect.Bottom() <= o.Rect.Top) r.Top += ToDevice(other.Rect.Height, other.Scale) - other.Rect.Height;
    }
    rects.push_back(r);
  }
  return rects;
}

}  // namespace forms
