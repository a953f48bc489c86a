/*
 * Shows a one-line message with an OK button in a window drawn entirely here. The constructor
 * measures the text, fixes the layout, creates the window and maps it; Paint redraws everything
 * from that stored layout. Key and Release only answer whether an input chooses OK, and change
 * nothing themselves.
 */
#include "X11MessageBox.h"

#include <X11/keysym.h>

#include <algorithm>

#include "X11Window.h"

namespace forms {

namespace {
constexpr int kMargin = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
}  // namespace

X11MessageBox::X11MessageBox(Display* display, const TRect& centreOn, const std::string& text,
                             const std::string& caption)
    : display_(display), text_(text) {
  const int screen = DefaultScreen(display);
  font_ = X11Font::Open(display, "sans-serif", 15, false);
  const int lineHeight = font_ ? font_->LineHeight() : 15;
  // Text 300 pixels wide gives 300 + 48 = 348; a short one gets the minimum of 240. With a
  // 15-pixel line the height is 24 + 15 + 24 + 28 + 12 = 103, which puts the button's top at 63.
  width_ = std::max(TextWidth(text) + 2 * kMargin, 240);
  height_ = kMargin + lineHeight + kMargin + kButtonHeight + kMargin / 2;
  button_ = {(width_ - kButtonWidth) / 2, height_ - kMargin / 2 - kButtonHeight, kButtonWidth, kButtonHeight};
  ink_ = AllocColour(display, clBlack);
  paper_ = AllocColour(display, 0xF0F0F0);
  edge_ = AllocColour(display, 0x7A7A7A);

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // above the clock windows, which are override-redirect too
  attributes.background_pixel = paper_.pixel;
  attributes.border_pixel = edge_.pixel;
  attributes.event_mask =
      ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask | FocusChangeMask;
  // No window manager places an override-redirect window, so the centring has to be worked out
  // here.
  window_ = XCreateWindow(display, RootWindow(display, screen), centreOn.Left + (centreOn.Width - width_) / 2,
                          centreOn.Top + (centreOn.Height - height_) / 2, static_cast<unsigned>(width_),
                          static_cast<unsigned>(height_), 1, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  SetTitle(display, window_, caption);
  SetVelumoClass(display, window_);
  draw_ = XftDrawCreate(display, window_, DefaultVisual(display, screen), DefaultColormap(display, screen));
  XMapRaised(display, window_);
}

X11MessageBox::~X11MessageBox() {
  const int screen = DefaultScreen(display_);
  // The XftDraw refers to the window, so it goes first.
  if (draw_) XftDrawDestroy(draw_);
  XDestroyWindow(display_, window_);
  for (XftColor* c : {&ink_, &paper_, &edge_}) {
    XftColorFree(display_, DefaultVisual(display_, screen), DefaultColormap(display_, screen), c);
  }
}

// Adds up the same advances that Draw moves its Xft pen by, so centring agrees with what is drawn.
// Without a font the width is 0.
int X11MessageBox::TextWidth(std::string_view text) {
  int width = 0;
  if (font_) {
    for (const unsigned char c : text) width += font_->Glyph(c).xOff;
  }
  return width;
}

void X11MessageBox::Paint() {
  // The background covers the old contents first; the text and button then go on top. With no
  // font, the box and the button's outline still appear, without letters.
  XftDrawRect(draw_, &paper_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  const TRect all{0, 0, width_, height_};
  if (font_) font_->Draw(draw_, ink_, kMargin, kMargin, text_, all);
  const TRect& b = button_;
  XftDrawRect(draw_, &edge_, b.Left, b.Top, static_cast<unsigned>(b.Width), 1);
  XftDrawRect(draw_, &edge_, b.Left, b.Bottom() - 1, static_cast<unsigned>(b.Width), 1);
  XftDrawRect(draw_, &edge_, b.Left, b.Top, 1, static_cast<unsigned>(b.Height));
  // The far edges are drawn one pixel in, so that the outline stays within the button's rectangle.
  XftDrawRect(draw_, &edge_, b.Right() - 1, b.Top, 1, static_cast<unsigned>(b.Height));
  if (font_) {
    font_->Draw(draw_, ink_, b.Left + (b.Width - TextWidth("OK")) / 2, b.Top + (b.Height - font_->LineHeight()) / 2,
                "OK", all);
  }
}

bool X11MessageBox::Key(unsigned long keysym) const {
  return keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space || keysym == XK_Escape;
}

// x and y are relative to the box's window, as button_ is.
bool X11MessageBox::Release(int x, int y) const { return button_.Contains(x, y); }

}  // namespace forms
