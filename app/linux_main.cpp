// velumo: the program on Linux, on the Wayland backend where a compositor is reachable and
// has what it needs, else on the X11 backend.
#include <Velumo.h>
#include <WaylandPlatform.h>
#include <X11Platform.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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
    auto platform = std::make_unique<forms::WaylandPlatform>();
    if (platform->Connected()) return forms::RunProgram(*platform, Velumo);
  }
  return RunOnX11();
}
