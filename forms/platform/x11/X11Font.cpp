#include "X11Font.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace forms {

namespace {

// The server's scalable fonts give any size; a server without them still has "fixed".
XFontStruct* NearestCoreFont(Display* display, int pixels, bool bold) {
  const std::string sized =
      "-*-*-" + std::string(bold ? "bold" : "medium") + "-r-normal--" + std::to_string(pixels) + "-*-*-*-*-*-iso8859-1";
  for (const std::string& name : {sized, std::string("fixed")}) {
    if (XFontStruct* font = XLoadQueryFont(display, name.c_str())) return font;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<X11Font> X11Font::Open(Display* display, const std::string& name, int pixels, bool bold) {
  // fontconfig picks the nearest face it has when the named one is missing; a pixel size is
  // the character height, which is what a negative height asks for.
  XftFont* xft = XftFontOpen(display, DefaultScreen(display), XFT_FAMILY, XftTypeString, name.c_str(), XFT_PIXEL_SIZE,
                             XftTypeDouble, static_cast<double>(pixels), XFT_WEIGHT, XftTypeInteger,
                             bold ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM, nullptr);
  if (xft) return std::unique_ptr<X11Font>(new X11Font(display, xft, nullptr));
  XFontStruct* core = NearestCoreFont(display, pixels, bold);
  std::fprintf(stderr, "velumo: fontconfig has no font for \"%s\" at %d pixels; %s\n", name.c_str(), pixels,
               core ? "drawing in the X server's own font" : "the X server has no font either: no letters");
  if (!core) return nullptr;
  return std::unique_ptr<X11Font>(new X11Font(display, nullptr, core));
}

X11Font::X11Font(Display* display, XftFont* xft, XFontStruct* core)
    : display_(display),
      xft_(xft),
      core_(core),
      ascent_(xft ? xft->ascent : core->ascent),
      descent_(xft ? xft->descent : core->descent) {
  if (core_) {
    XGCValues values{};
    values.font = core_->fid;
    values.graphics_exposures = False;
    coreGC_ = XCreateGC(display, DefaultRootWindow(display), GCFont | GCGraphicsExposures, &values);
  }
}

X11Font::~X11Font() {
  if (xft_) XftFontClose(display_, xft_);
  if (coreGC_) XFreeGC(display_, coreGC_);
  if (core_) XFreeFont(display_, core_);
}

const XGlyphInfo& X11Font::Glyph(unsigned char c) {
  XGlyphInfo& ink = glyphs_[c];
  if (known_[c]) return ink;
  if (xft_) {
    indices_[c] = XftCharIndex(display_, xft_, c);
    XftGlyphExtents(display_, xft_, &indices_[c], 1, &ink);
  } else {
    const char ch = static_cast<char>(c);
    int direction = 0, ascent = 0, descent = 0;
    XCharStruct box{};
    XTextExtents(core_, &ch, 1, &direction, &ascent, &descent, &box);
    ink.x = static_cast<short>(-box.lbearing);
    ink.y = box.ascent;
    ink.width = static_cast<unsigned short>(std::max(box.rbearing - box.lbearing, 0));
    ink.height = static_cast<unsigned short>(std::max(box.ascent + box.descent, 0));
    ink.xOff = box.width;
  }
  inkInCell_[c] = ink.x <= 0 && ink.width - ink.x <= ink.xOff && ink.y <= ascent_ && ink.height - ink.y <= descent_;
  known_[c] = true;
  return ink;
}

void X11Font::Draw(XftDraw* draw, const XftColor& colour, int x, int y, std::string_view text, const TRect& clip) {
  if (core_) {
    XSetForeground(display_, coreGC_, colour.pixel);
    XRectangle r{static_cast<short>(clip.Left), static_cast<short>(clip.Top), static_cast<unsigned short>(clip.Width),
                 static_cast<unsigned short>(clip.Height)};
    XSetClipRectangles(display_, coreGC_, 0, 0, &r, 1, Unsorted);
    XDrawString(display_, XftDrawDrawable(draw), coreGC_, x, y + ascent_, text.data(), static_cast<int>(text.size()));
    return;
  }
  // Drawn by glyph index, as measured (Xft would look each character up again), in runs as
  // long as the buffer, each from where the one before ends. Xft places text by its baseline.
  std::array<FT_UInt, 64> glyphs;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t count = 0;
    int advance = 0;
    for (; count < glyphs.size() && i < text.size(); ++count, ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      advance += Glyph(c).xOff;
      glyphs[count] = indices_[c];
    }
    XftDrawGlyphs(draw, &colour, xft_, x, y + ascent_, glyphs.data(), static_cast<int>(count));
    x += advance;
  }
}

}  // namespace forms
