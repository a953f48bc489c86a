// The X11 module's entry point (BackendModules.h).
#include <BackendModules.h>

#include <memory>
#include <string>

#include "X11Platform.h"

// Passes ownership of a connected platform to the caller, or returns null with the reason left in
// problem.
extern "C" __attribute__((visibility("default"))) forms::Platform* VelumoConnectX11(std::string& problem) {
  auto backend = std::make_unique<forms::X11Platform>();
  problem = backend->Problem();
  return problem.empty() ? backend.release() : nullptr;
}
