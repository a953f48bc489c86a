// What Windows, and older tools, ask of a screensaver on its command line: "/s" to run it,
// "/p HWND" for the live preview inside the given window, "/c" (or "/c:HWND", or nothing at
// all) for its settings. Letters in either case, after '/' or '-'; a window's handle in
// decimal, after a space or a colon. Anything else is read as "settings".
#pragma once

#include <cstdint>
#include <string_view>

struct ScreensaverArguments {
  enum class Action { Run, Preview, Settings };
  Action Asked = Action::Settings;
  // The preview's parent, or the settings box's owner; 0 for none (or none readable).
  std::uintptr_t Window = 0;
};

// Reads a command line without the program's name (as WinMain receives it).
ScreensaverArguments ReadScreensaverArguments(std::string_view commandLine);
