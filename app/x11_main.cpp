// velumo: the program on the X11 backend.
#include <Velumo.h>
#include <X11Platform.h>

#include <cstdio>

int main() {
  forms::X11Platform platform;
  if (!platform.Connected()) {
    std::fputs("velumo: cannot open the X display (is DISPLAY set?)\n", stderr);
    return 1;
  }
  return forms::RunProgram(platform, Velumo);
}
