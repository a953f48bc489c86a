// The Wayland module's entry point (BackendModules.h).
#include <BackendModules.h>

#include <memory>

#include "WaylandBackend.h"

extern "C" __attribute__((visibility("default"))) forms::Platform* VelumoConnectWayland() {
  auto backend = std::make_unique<forms::WaylandBackend>();
  return backend->Connected() ? backend.release() : nullptr;
}
