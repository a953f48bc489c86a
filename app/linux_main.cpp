// velumo: the program on Linux, on the Wayland backend where a compositor is reachable and
// has what it needs, else on the X11 backend.
#include <BackendModule.h>
#include <BackendModules.h>
#include <Velumo.h>

#include <cstdio>
#include <cstdlib>

namespace {

int RunOnX11() {
  const forms::BackendModule x11(forms::kX11Module, forms::kConnectX11);
  if (!x11.Backend()) {
    std::fprintf(stderr, "velumo: %s\n", x11.Error().c_str());
    return 1;
  }
  return forms::RunProgram(*x11.Backend(), Velumo);
}

}  // namespace

int main() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display && *display) {
    const forms::BackendModule wayland(forms::kWaylandModule, forms::kConnectWayland);
    if (wayland.Backend()) return forms::RunProgram(*wayland.Backend(), Velumo);
    // Without velumo-wayland.so, or without a compositor that answers and offers what it
    // needs, the program still shows on X (Xwayland), where keys and the fade may not reach it.
    std::fprintf(stderr, "velumo: %s; trying X11\n", wayland.Error().c_str());
  }
  return RunOnX11();
}
