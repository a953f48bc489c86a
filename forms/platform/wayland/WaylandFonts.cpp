#include "WaylandFonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace forms {

namespace {

cairo_font_options_t* TextOptions() {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // Whole-pixel advances, as Xft and GDI give: MeasureText's widths are where DrawString puts
  // each glyph.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  return options;
}

// What fontconfig makes of the family, weight and pixel size: the face it has nearest to it.
FcPattern* Match(const FontSpec& spec, const cairo_font_options_t* options) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.Name.c_str()));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, std::abs(spec.Height));
  FcPatternAddInteger(pattern, FC_WEIGHT, spec.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  cairo_ft_font_options_substitute(options, pattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

}  // namespace

WaylandFonts::~WaylandFonts() {
  for (auto& [id, face] : faces_) cairo_scaled_font_destroy(face.Font);
}

FontId WaylandFonts::Open(const FontSpec& spec) {
  const FontId id = next_++;
  cairo_font_options_t* options = TextOptions();
  FcPattern* match = Match(spec, options);
  if (!match) {
    cairo_font_options_destroy(options);
    return id;
  }
  double pixels = std::abs(spec.Height);
  FcPatternGetDouble(match, FC_PIXEL_SIZE, 0, &pixels);
  cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);  // the font face holds its own reference
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, pixels, pixels);
  cairo_matrix_init_identity(&identity);
  cairo_scaled_font_t* font = cairo_scaled_font_create(fontFace, &size, &identity, options);
  cairo_font_face_destroy(fontFace);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(font);
    return id;
  }
  cairo_font_extents_t extents{};
  cairo_scaled_font_extents(font, &extents);
  Face& face = faces_[id];
  face.Font = font;
  face.Ascent = static_cast<int>(std::ceil(extents.ascent));
  face.Descent = static_cast<int>(std::ceil(extents.descent));
  return id;
}

void WaylandFonts::Close(FontId font) {
  if (auto it = faces_.find(font); it != faces_.end()) {
    cairo_scaled_font_destroy(it->second.Font);
    faces_.erase(it);
  }
}

WaylandFonts::Face* WaylandFonts::Find(FontId font) {
  auto it = faces_.find(font);
  return it == faces_.end() ? nullptr : &it->second;
}

const Glyph& WaylandFonts::GlyphOf(Face& face, unsigned char c) const {
  std::optional<Glyph>& known = face.Glyphs[c];
  if (known) return *known;
  // The character as UTF-8, for cairo to find its glyph.
  const char utf8[3] = {static_cast<char>(c < 0x80 ? c : 0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0};
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  Glyph glyph;
  if (cairo_scaled_font_text_to_glyphs(face.Font, 0, 0, utf8, c < 0x80 ? 1 : 2, &glyphs, &count, nullptr, nullptr,
                                       nullptr) == CAIRO_STATUS_SUCCESS &&
      count == 1) {
    glyph.Index = glyphs[0].index;
    cairo_text_extents_t ink{};
    cairo_scaled_font_glyph_extents(face.Font, glyphs, 1, &ink);
    glyph.Advance = static_cast<int>(std::lround(ink.x_advance));
    if (ink.width > 0 && ink.height > 0) {
      const int left = static_cast<int>(std::floor(ink.x_bearing)) - 1;
      const int top = static_cast<int>(std::floor(ink.y_bearing)) - 1;
      const int right = static_cast<int>(std::ceil(ink.x_bearing + ink.width)) + 1;
      const int bottom = static_cast<int>(std::ceil(ink.y_bearing + ink.height)) + 1;
      glyph.Ink = {left, top, right - left, bottom - top};
    }
  }
  cairo_glyph_free(glyphs);
  known = glyph;
  return *known;
}

TextExtent WaylandFonts::Measure(FontId font, std::string_view text) {
  Face* face = Find(font);
  if (!face) return {};
  // The glyphs' advances give every prefix's width too.
  TextExtent extent{0, face->Ascent + face->Descent, {}, {}};
  for (const char c : text) {
    const Glyph& glyph = GlyphOf(*face, static_cast<unsigned char>(c));
    extent.InkStarts.push_back(extent.Width + (glyph.Ink.IsEmpty() ? 0 : glyph.Ink.Left));
    extent.Width += glyph.Advance;
    extent.Ends.push_back(extent.Width);
  }
  return extent;
}

}  // namespace forms
