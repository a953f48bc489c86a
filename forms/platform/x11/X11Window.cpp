/*
 * Gives a window its title and class and turns a TColor into an Xft colour.
 */
#include "X11Window.h"

#include <X11/Xutil.h>

#include <string>

namespace forms {

void SetTitle(Display* display, ::Window window, std::string_view title) {
  // XStoreName reads up to a terminating zero, which a string_view need not have, so the title is
  // copied first.
  const std::string text(title);
  XStoreName(display, window, text.c_str());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

void SetVelumoClass(Display* display, ::Window window) {
  XClassHint hint{const_cast<char*>("velumo"), const_cast<char*>("velumo")};
  XSetClassHint(display, window, &hint);
}

XftColor AllocColour(Display* display, TColor color) {
  // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x80 becomes 0x8080
  // and 0xFF becomes 0xFFFF, so full intensity stays full.
  const int screen = DefaultScreen(display);
  // TColor is 0x00BBGGRR; X wants 16 bits a channel.
  const XRenderColor value{static_cast<unsigned short>((color & 0xFF) * 257),
                           static_cast<unsigned short>(((color >> 8) & 0xFF) * 257),
                           static_cast<unsigned short>(((color >> 16) & 0xFF) * 257), 0xFFFF};
  XftColor colour{};
  XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &value, &colour);
  return colour;
}

}  // namespace forms
