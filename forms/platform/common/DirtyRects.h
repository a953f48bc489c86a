// A window's areas waiting to be repainted, kept as a short list of rectangles: a new area
// inside a known one adds nothing, and known areas inside a new one are dropped.
#pragma once

#include <forms/Types.h>

#include <vector>

namespace forms {

inline void AddDirty(std::vector<TRect>& dirty, const TRect& rect, const TRect& client) {
  const TRect area = Intersection(rect, client);
  if (area.IsEmpty()) return;
  auto inside = [](const TRect& a, const TRect& b) { return Intersection(a, b) == a; };
  for (const TRect& known : dirty) {
    if (inside(area, known)) return;
  }
  std::erase_if(dirty, [&](const TRect& known) { return inside(known, area); });
  dirty.push_back(area);
}

}  // namespace forms
