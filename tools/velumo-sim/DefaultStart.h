// The local time a simulated desk starts at unless told otherwise: velumo-sim's --start, and
// the plain start of the tests and the fuzz, a Monday morning.
#pragma once

#include <forms/SysUtils.h>

namespace velumo_sim {

inline forms::TDateTime DefaultStart() { return forms::EncodeDateTime(2009, 1, 5, 9, 3, 7, 0); }

}  // namespace velumo_sim
