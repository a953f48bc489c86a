// How GoogleTest prints the window library's values in a failure message. Rectangles read as
// velumo-sim writes monitors: 1024x768+0+0, 1280x1024-1280-200.
#pragma once

#include <forms/Types.h>

#include <ostream>

#include "Notation.h"

namespace forms {

inline void PrintTo(const TRect& r, std::ostream* os) { *os << velumo_sim::GeometryText(r); }

}  // namespace forms
