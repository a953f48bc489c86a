// Text metrics of the simulated desk: fixed, so that label sizes are exact in tests.
//
// For a font whose character height is 133 pixels (the clock face at 96 dpi) the line height
// is 160 and the advances are: space 39, digits 85, ':' and '.' 45, capitals 90, everything
// else 75. Other heights scale these by |height| / 133, rounding the sums. Each letter's ink
// reaches a whole character into the one before it.
#pragma once

#include <forms/Platform.h>

namespace forms::sim {

TextExtent MeasureSimText(const FontSpec& font, std::string_view text);

}  // namespace forms::sim
