// The running program's own file, as the kernel has it: what a Linux backend reports as the
// executable's path, and the folder the backend modules are found from.
#pragma once

#include <string>

namespace forms {

// The absolute path, or "velumo" when /proc cannot tell.
std::string RunningExecutable();

}  // namespace forms
