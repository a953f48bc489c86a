// How velumo-sim writes times and monitors, in its trace and on its command line, for every
// tool and test that writes them too.
#pragma once

#include <SimDesk.h>
#include <forms/Types.h>

#include <string>

namespace velumo_sim {

// Milliseconds with as many decimals as they need: 0, 15.625, 31.25.
std::string MillisecondsText(forms::sim::Micros us);
// WxH+X+Y with the signs the offsets have: 1024x768+0+0, 1280x1024-1280-200.
std::string GeometryText(const forms::TRect& r);

}  // namespace velumo_sim
