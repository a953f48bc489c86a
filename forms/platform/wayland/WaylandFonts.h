// The fonts of the Wayland backend: fontconfig finds the face (the family asked, bold or not,
// the pixel size from a negative height, its nearest match when the family is missing), and
// cairo draws it through FreeType. Cairo is there because it is well kept, draws antialiased
// text and fills into premultiplied ARGB32, which is wl_shm's ARGB8888, clips to rectangles,
// and caches glyphs once rendered.
#pragma once

#include <forms/Platform.h>

#include <cairo.h>

#include <array>
#include <map>
#include <optional>
#include <string_view>

namespace forms {

// A character's glyph: its index in the font, its advance and its ink box, in whole pixels
// from the pen on the baseline, widened by one pixel each way for antialiasing.
struct Glyph {
  unsigned long Index = 0;
  int Advance = 0;
  TRect Ink;  // Top is negative above the baseline
};

class WaylandFonts {
 public:
  struct Face {
    cairo_scaled_font_t* Font = nullptr;
    int Ascent = 0;
    int Descent = 0;
    std::array<std::optional<Glyph>, 256> Glyphs;  // each character's, looked up once
  };

  WaylandFonts() = default;
  ~WaylandFonts();
  WaylandFonts(const WaylandFonts&) = delete;
  WaylandFonts& operator=(const WaylandFonts&) = delete;

  FontId Open(const FontSpec& spec);
  void Close(FontId font);
  Face* Find(FontId font);
  // The library's text is one byte a character, each byte the character of that code point.
  const Glyph& GlyphOf(Face& face, unsigned char c) const;
  TextExtent Measure(FontId font, std::string_view text);

 private:
  std::map<FontId, Face> faces_;
  FontId next_ = 1;
};

}  // namespace forms
