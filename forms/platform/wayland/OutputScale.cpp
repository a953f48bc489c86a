#include "OutputScale.h"

#include <algorithm>
#include <cmath>

namespace forms {

double ScaleOf(int modeWidth, int modeHeight, const TRect& logical, int integerScale) {
  const int logicalLong = std::max(logical.Width, logical.Height);
  const int modeLong = std::max(modeWidth, modeHeight);  // either way round, as the output turns
  if (logicalLong > 0 && modeLong > 0) return std::round(120.0 * modeLong / logicalLong) / 120.0;
  return std::max(integerScale, 1);
}

std::vector<TRect> DeviceRects(const std::vector<LogicalOutput>& outputs) {
  std::vector<TRect> rects;
  rects.reserve(outputs.size());
  for (const LogicalOutput& o : outputs) {
    TRect r{o.Rect.Left, o.Rect.Top, static_cast<int>(std::lround(o.Rect.Width * o.Scale)),
            static_cast<int>(std::lround(o.Rect.Height * o.Scale))};
    for (const LogicalOutput& other : outputs) {
      const int grewWide = static_cast<int>(std::lround(other.Rect.Width * other.Scale)) - other.Rect.Width;
      const int grewHigh = static_cast<int>(std::lround(other.Rect.Height * other.Scale)) - other.Rect.Height;
      if (other.Rect.Right() <= o.Rect.Left) r.Left += grewWide;
      if (other.Rect.Bottom() <= o.Rect.Top) r.Top += grewHigh;
    }
    rects.push_back(r);
  }
  return rects;
}

}  // namespace forms
