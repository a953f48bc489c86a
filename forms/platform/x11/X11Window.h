// What every window of the X11 backend carries, the clock's and the message box's alike: a
// title in both the old and the UTF-8 property, the program's class, and colours given as
// the library's TColor.
#pragma once

#include <forms/Types.h>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <string_view>

namespace forms {

void SetTitle(Display* display, ::Window window, std::string_view title);
void SetVelumoClass(Display* display, ::Window window);
// A colour of the default visual; XftColorFree releases it.
XftColor AllocColour(Display* display, TColor color);

}  // namespace forms
