// Runs Velumo on a simulated desk through a scenario and writes the trace.
#pragma once

#include <ostream>

#include "Scenario.h"

namespace velumo_sim {

void Replay(const Scenario& scenario, std::ostream& out);

}  // namespace velumo_sim
