/*
 * Computes text extents by arithmetic on fixed advances, without opening a font. The width is
 * summed in unscaled units and scaled afresh after each character, so rounding errors do not pile
 * up.
 */
#include "SimFonts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace forms::sim {

namespace {
constexpr double kReferenceHeight = 133;
constexpr double kReferenceLine = 160;

int Advance(char c) {
  if (c == ' ') return 39;
  if (c == ':' || c == '.') return 45;
  if (std::isdigit(static_cast<unsigned char>(c))) return 85;
  if (std::isupper(static_cast<unsigned char>(c))) return 90;
  return 75;
}
}  // namespace

TextExtent MeasureSimText(const FontSpec& font, std::string_view text) {
  const double scale = std::abs(font.Height) / kReferenceHeight;
  TextExtent extent{0, static_cast<int>(std::lround(kReferenceLine * scale)), {}, {}};
  int width = 0;
  for (char c : text) {
    // Each letter's ink reaches a whole character into the one before it.
    const std::size_t i = extent.Ends.size();
    // The first two characters start at 0; the third starts at Ends[0], the left edge of the
    // second.
    extent.InkStarts.push_back(i >= 2 ? extent.Ends[i - 2] : 0);
    width += Advance(c);
    // At height 66, "111" ends at 42, 84 and 127; adding rounded advances of 42 would give 126.
    extent.Ends.push_back(static_cast<int>(std::lround(width * scale)));
  }
  if (!extent.Ends.empty()) extent.Width = extent.Ends.back();
  return extent;
}

}  // namespace forms::sim
