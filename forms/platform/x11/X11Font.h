// A font of the X11 backend: the face fontconfig finds nearest the one asked for, drawn by
// Xft; or, on a machine where fontconfig has no face at all (a minimal container, a broken
// font setup), the X server's own core font nearest that size, which every server has in
// "fixed" at least. Each character's ink box and advance are looked up once.
#pragma once

#include <forms/Types.h>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>

namespace forms {

class X11Font {
 public:
  // Null when neither kind of font opens; says on stderr when it had to take a core font.
  static std::unique_ptr<X11Font> Open(Display* display, const std::string& name, int pixels, bool bold);
  ~X11Font();
  X11Font(const X11Font&) = delete;
  X11Font& operator=(const X11Font&) = delete;

  int Ascent() const { return ascent_; }
  int LineHeight() const { return ascent_ + descent_; }
  // The character's ink box (x is how far the ink starts left of the pen) and its advance (xOff).
  const XGlyphInfo& Glyph(unsigned char c);
  // Whether the character's ink lies inside its advance and the line's height.
  bool InkInCell(unsigned char c) {
    Glyph(c);
    return inkInCell_[c];
  }
  // Draws text with the top of its line at y, its pen starting at x, clipped to clip (the
  // clip of an Xft drawing must already be clip: it is set by whoever owns the XftDraw).
  void Draw(XftDraw* draw, const XftColor& colour, int x, int y, std::string_view text, const TRect& clip);

 private:
  X11Font(Display* display, XftFont* xft, XFontStruct* core);

  Display* display_;
  XftFont* xft_;
  XFontStruct* core_;  // used where there is no Xft face
  GC coreGC_ = nullptr;
  int ascent_, descent_;
  std::array<XGlyphInfo, 256> glyphs_{};
  std::array<FT_UInt, 256> indices_{};
  std::bitset<256> known_;
  std::bitset<256> inkInCell_;
};

}  // namespace forms
