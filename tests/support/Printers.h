// How GoogleTest prints the window library's values in a failure message. Rectangles read as
// velumo-sim's --monitors writes them: 1024x768+0+0, 1280x1024-1280-200.
#pragma once

#include <forms/Types.h>

#include <ostream>

namespace forms {

inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << r.Width << "x" << r.Height << (r.Left < 0 ? "" : "+") << r.Left << (r.Top < 0 ? "" : "+") << r.Top;
}

}  // namespace forms
