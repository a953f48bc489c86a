// Velumo.exe: the program on the Win32 backend.
#include <Velumo.h>
#include <Win32Platform.h>
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::Win32Platform platform;
  return forms::RunProgram(platform, Velumo);
}
