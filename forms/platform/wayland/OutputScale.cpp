#include "OutputScale.h"

namespace forms {

std::vector<TRect> DeviceRects(const std::vector<LogicalOutput>& outputs) {
  std::vector<TRect> rects;
  rects.reserve(outputs.size());
  for (const LogicalOutput& o : outputs) {
    TRect r{o.Rect.Left, o.Rect.Top, o.Rect.Width * o.Scale, o.Rect.Height * o.Scale};
    for (const LogicalOutput& other : outputs) {
      const int grewWide = other.Rect.Width * (other.Scale - 1);
      const int grewHigh = other.Rect.Height * (other.Scale - 1);
      if (other.Rect.Right() <= o.Rect.Left) r.Left += grewWide;
      if (other.Rect.Bottom() <= o.Rect.Top) r.Top += grewHigh;
    }
    rects.push_back(r);
  }
  return rects;
}

}  // namespace forms
