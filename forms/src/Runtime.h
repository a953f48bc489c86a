// Per-process state of the library that has no home in a component: the platform the
// process runs on, and the request to halt.
#pragma once

#include <forms/Platform.h>

namespace forms {

Platform& CurrentPlatform();
void SetCurrentPlatform(Platform* platform);

struct HaltRequest {
  int ExitCode;
};

}  // namespace forms
