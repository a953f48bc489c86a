// A test build's record of what a window paints, for tests where the screen cannot show it
// (Wine does not show a child window of another process): each window's client area as the
// backend last painted it, kept in memory and written after every paint to
// %VELUMO_CAPTURE_DIR%\<the window's class>-<its handle>.bmp, a 24-bit bottom-up BMP.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace forms {

// `painted` holds at its origin what was just painted of `area` (client coordinates).
void CapturePaint(HWND hwnd, HDC painted, const RECT& area);

}  // namespace forms
