/*
 * Reads the kernel's link to the running program, using readlink's length because it adds no
 * terminator.
 */
#include "ExecutablePath.h"

#include <unistd.h>

namespace forms {

std::string RunningExecutable() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "velumo";
}

}  // namespace forms
