// The X11 module's entry point (BackendModules.h).
#include <BackendModules.h>

#include <memory>

#include "X11Platform.h"

extern "C" __attribute__((visibility("default"))) forms::Platform* VelumoConnectX11() {
  auto backend = std::make_unique<forms::X11Platform>();
  return backend->Connected() ? backend.release() : nullptr;
}
