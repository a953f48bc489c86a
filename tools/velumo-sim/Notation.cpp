/*
 * Formats microsecond times and monitor rectangles as text, using integers only, so no rounding
 * creeps in.
 */
#include "Notation.h"

#include <cstdio>

namespace velumo_sim {

std::string MillisecondsText(forms::sim::Micros us) {
  std::string text = std::to_string(us / 1000);
  // Padded to three digits before trailing zeros go: 31250 gives 31, then 31.250, then 31.25.
  if (const auto fraction = us % 1000; fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03lld", static_cast<long long>(fraction < 0 ? -fraction : fraction));
    text += digits;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

std::string GeometryText(const forms::TRect& r) {
  auto offset = [](int v) { return v < 0 ? std::to_string(v) : "+" + std::to_string(v); };
  return std::to_string(r.Width) + "x" + std::to_string(r.Height) + offset(r.Left) + offset(r.Top);
}

}  // namespace velumo_sim
