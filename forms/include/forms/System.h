// The run-time library's pseudo-random generator and process exit.
#pragma once

#include <cstdint>

namespace forms {

// The generator's state: 0 at every start, changed only by the draws.
extern std::uint32_t RandSeed;

// An integer from 0 to range - 1; 0 when range is 0 or less.
int Random(int range);
// A real number in [0, 1).
double Random();

// Ends the process with exitCode, running the finalization of every unit initialised so far,
// the current one first. For start-up code, before the message loop runs.
[[noreturn]] void Halt(int exitCode);

}  // namespace forms
