// The Wayland module's entry point (BackendModules.h).
#include <BackendModules.h>

#include <memory>
#include <string>

#include "WaylandBackend.h"

extern "C" __attribute__((visibility("default"))) forms::Platform* VelumoConnectWayland(std::string& problem) {
  auto backend = std::make_unique<forms::WaylandBackend>();
  problem = backend->Problem();
  // Released, the backend belongs to the caller; with a problem it is destroyed here, its text
  // already copied to `problem`.
  return problem.empty() ? backend.release() : nullptr;
}
