#include "OutputScale.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace forms {

namespace {
// Either way round, as the output turns.
int LongSide(int width, int height) { return std::max(width, height); }
}  // namespace

bool LaidOutInDevicePixels(int modeWidth, int modeHeight, const TRect& logical, int integerScale) {
  return integerScale > 1 && LongSide(modeWidth, modeHeight) > 0 &&
         LongSide(logical.Width, logical.Height) == LongSide(modeWidth, modeHeight);
}

int ScaleOf(int modeWidth, int modeHeight, const TRect& logical, int integerScale, bool fractional) {
  const int logicalLong = LongSide(logical.Width, logical.Height);
  const int modeLong = LongSide(modeWidth, modeHeight);
  if (fractional && logicalLong > 0 && modeLong > 0 &&
      !LaidOutInDevicePixels(modeWidth, modeHeight, logical, integerScale)) {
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
  const auto layoutScale = [](const LogicalOutput& o) { return o.InDevicePixels ? kScaleUnit : o.Scale; };
  for (const LogicalOutput& o : outputs) {
    TRect r{o.Rect.Left, o.Rect.Top, ToDevice(o.Rect.Width, layoutScale(o)), ToDevice(o.Rect.Height, layoutScale(o))};
    for (const LogicalOutput& other : outputs) {
      const int scale = layoutScale(other);
      if (other.Rect.Right() <= o.Rect.Left) r.Left += ToDevice(other.Rect.Width, scale) - other.Rect.Width;
      if (other.Rect.Bottom() <= o.Rect.Top) r.Top += ToDevice(other.Rect.Height, scale) - other.Rect.Height;
    }
    rects.push_back(r);
  }
  return rects;
}

}  // namespace forms
