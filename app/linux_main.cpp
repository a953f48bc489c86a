// velumo: the program on Linux, on the Wayland backend where a compositor is reachable and
// has what it needs, else on the X11 backend.
#include <BackendModule.h>
#include <BackendModules.h>
#include <LinuxCommandLine.h>
#include <Velumo.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kUsage =
    "Usage: velumo [--help] [--version]\n"
    "A full-screen desk clock that doubles as a screen blanker: it covers the first monitor and the\n"
    "second, shows the time and date, and ends on a key, a click or a move of the mouse.\n"
    "velumo-idle starts it whenever the session is idle.\n";

int RunOnX11() {
  const forms::BackendModule x11(forms::kX11Module, forms::kConnectX11);
  if (!x11.Backend()) {
    std::fprintf(stderr, "velumo: %s\n", x11.Error().c_str());
    return 1;
  }
  return forms::RunProgram(*x11.Backend(), Velumo);
}

}  // namespace

int main(int argc, char** argv) {
  const LinuxCommandLine line = ReadLinuxCommandLine({argv + 1, argv + argc}, {});
  if (const auto code = AnswerLinuxCommandLine(line, "velumo", VELUMO_VERSION, kUsage)) return *code;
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
