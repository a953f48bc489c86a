// velumo: the program on Linux, on the Wayland backend where a compositor is reachable and
// has what it needs, else on the X11 backend.
#include <Velumo.h>
#include <WaylandPlatform.h>
#include <X11Platform.h>

#include <cstdio>
#include <cstdlib>

namespace {

int RunOnX11() {
  forms::X11Platform platform;
  if (!platform.Connected()) {
    std::fputs("velumo: cannot open the X display (is DISPLAY set?)\n", stderr);
    return 1;
  }
  return forms::RunProgram(platform, Velumo);
}

}  // namespace

int main() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    const forms::WaylandPlatform platform;
    if (platform.Backend()) return forms::RunProgram(*platform.Backend(), Velumo);
    // Without velumo-wayland.so beside it, or without a compositor that offers what it needs,
    // the program still shows on X (Xwayland), where keys and the fade may not reach it.
    std::fputs("velumo: cannot use the Wayland display; trying X11\n", stderr);
  }
  return RunOnX11();
}
