// The fonts of the Wayland backend: fontconfig finds the face (the family asked, bold or not,
// the pixel size from a negative height, its nearest match when the family is missing), and
// FreeType reads and rasterises it, hinted as fontconfig says and antialiased. Each
// character's glyph is measured once, and rendered once, when first drawn, into its coverage,
// a byte a pixel: the clock's few characters, some ten kilobytes each.
#pragma once

#include <forms/Platform.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <map>
#include <optional>
#include <string_view>

#include "Pixels.h"

namespace forms {

// A character's glyph: its index in the font, its advance and its ink box, in whole pixels
// from the pen on the baseline, widened by one pixel each way; and, once drawn, its coverage
// with where it lies from the pen.
struct Glyph {
  FT_UInt Index = 0;
  int Advance = 0;
  TRect Ink;  // Top is negative above the baseline
  Coverage Mask;
  int MaskLeft = 0, MaskTop = 0;
};

class WaylandFonts {
 public:
  struct Face {
    FT_Face Font = nullptr;
    FT_Int32 LoadFlags = 0;
    bool Embolden = false;  // fontconfig's synthetic bold, for a family without a bold face
    int Ascent = 0;
    int Descent = 0;
    std::array<std::optional<Glyph>, 256> Glyphs;  // each character's, looked up once
  };

  WaylandFonts();
  ~WaylandFonts();
  WaylandFonts(const WaylandFonts&) = delete;
  WaylandFonts& operator=(const WaylandFonts&) = delete;

  FontId Open(const FontSpec& wanted);
  void Close(FontId font);
  Face* Find(FontId font);
  // The library's text is one byte a character, each byte the character of that code point.
  const Glyph& GlyphOf(Face& face, unsigned char c) const;
  // The glyph's coverage, rendered at its first call; null for a glyph without ink.
  const Coverage* MaskOf(Face& face, unsigned char c) const;
  TextExtent Measure(FontId font, std::string_view text);
  // Frees fontconfig's configuration and font lists, some hundreds of kilobytes, if a font was
  // looked up since the last call: the faces open need them no more, and a font opened later
  // loads them again. True when it freed them.
  bool ForgetLookups();

 private:
  // Loads the glyph into the face's slot, hinted, emboldened where asked.
  bool Load(Face& face, FT_UInt index) const;

  FT_Library library_ = nullptr;
  std::map<FontId, Face> faces_;
  FontId next_ = 1;
  bool lookedUp_ = false;  // fontconfig holds its lists
};

}  // namespace forms
