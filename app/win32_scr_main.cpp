// Velumo.scr: the program as a Windows screensaver, on the Win32 backend. "/s" runs the
// clock exactly as Velumo.exe does; "/p HWND" shows the live preview inside that window;
// anything else shows the settings box, which has nothing to set.
#include <Preview.h>
#include <Velumo.h>
#include <Win32Platform.h>
#include <windows.h>

#include <string>

#include "ScreensaverArguments.h"

namespace {

HWND AsWindow(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

int RunPreviewIn(HWND host) {
  RECT client;
  // A bad or dead window: nothing to show in.
  if (!host || !IsWindow(host) || !GetClientRect(host, &client)) return 0;
  forms::Win32Platform platform;
  return RunPreview(platform, static_cast<forms::THandle>(reinterpret_cast<std::uintptr_t>(host)), client.right,
                    client.bottom);
}

int ShowSettings(HWND owner) {
  if (!owner || !IsWindow(owner)) owner = GetForegroundWindow();
  const std::string text = "Velumo has nothing to set.\n\nVersion " VELUMO_VERSION;
  MessageBoxA(owner, text.c_str(), "Velumo", MB_OK | MB_ICONINFORMATION);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const ScreensaverArguments asked = ReadScreensaverArguments(commandLine ? commandLine : "");
  switch (asked.Asked) {
    case ScreensaverArguments::Action::Run: {
      forms::Win32Platform platform;
      return forms::RunProgram(platform, Velumo);
    }
    case ScreensaverArguments::Action::Preview:
      return RunPreviewIn(AsWindow(asked.Window));
    case ScreensaverArguments::Action::Settings:
      break;
  }
  return ShowSettings(AsWindow(asked.Window));
}
