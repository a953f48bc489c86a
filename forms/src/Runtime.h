// Per-process state of the library that has no home in a component, for the library's own
// sources only: the platform the program runs on, which is the library's one road down to
// its backend, and the request to halt.
#pragma once

#include <forms/Platform.h>

namespace forms {

// Valid while RunProgram runs.
Platform& Native();

struct HaltRequest {
  int ExitCode;
};

}  // namespace forms
