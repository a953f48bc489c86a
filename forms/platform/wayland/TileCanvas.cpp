#include "TileCanvas.h"

#include <vector>

#include "SurfaceTiles.h"

namespace forms {

namespace {

// Calls each(i, left) for every character whose ink reaches into clip, left being its pen.
template <class Each>
void GlyphsIn(WaylandFonts& fonts, WaylandFonts::Face& face, int x, int y, std::string_view text, const TRect& clip,
              const Each& each) {
  int pen = x;
  const int baseline = y + face.Ascent;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = fonts.GlyphOf(face, static_cast<unsigned char>(text[i]));
    const TRect ink{pen + glyph.Ink.Left, baseline + glyph.Ink.Top, glyph.Ink.Width, glyph.Ink.Height};
    if (ink.Intersects(clip)) each(glyph, pen, ink);
    pen += glyph.Advance;
  }
}

}  // namespace

void SetColour(cairo_t* cr, TColor color, BYTE alpha) {
  cairo_set_source_rgba(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0,
                        alpha / 255.0);
}

void InkCanvas::FillRect(const TRect& rect, TColor color) {
  if (color != background_) ink_ = Union(ink_, Intersection(rect, area_));
}

void InkCanvas::DrawString(FontId font, int x, int y, std::string_view text, TColor, const TRect& clip) {
  WaylandFonts::Face* face = fonts_.Find(font);
  if (!face) return;
  const TRect within = Intersection(clip, area_);
  GlyphsIn(fonts_, *face, x, y, text, within,
           [&](const Glyph&, int, const TRect& ink) { ink_ = Union(ink_, Intersection(ink, within)); });
}

void CairoCanvas::FillRect(const TRect& rect, TColor color) {
  const TRect r = Intersection(rect, area_);
  if (r.IsEmpty()) return;
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  SetColour(cr_, color);
  cairo_rectangle(cr_, r.Left, r.Top, r.Width, r.Height);
  cairo_fill(cr_);
}

void CairoCanvas::DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) {
  WaylandFonts::Face* face = fonts_.Find(font);
  const TRect within = Intersection(clip, area_);
  if (!face || within.IsEmpty()) return;
  std::vector<cairo_glyph_t> glyphs;
  GlyphsIn(fonts_, *face, x, y, text, within, [&](const Glyph& glyph, int pen, const TRect&) {
    glyphs.push_back({glyph.Index, static_cast<double>(pen), static_cast<double>(y + face->Ascent)});
  });
  if (glyphs.empty()) return;
  cairo_save(cr_);
  cairo_rectangle(cr_, within.Left, within.Top, within.Width, within.Height);
  cairo_clip(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  SetColour(cr_, color);
  cairo_set_scaled_font(cr_, face->Font);
  // Filled as outlines: cairo keeps the outlines, small, where drawing them as glyphs would
  // keep every glyph's image at 133 pixels, twice (cairo's cache and pixman's).
  cairo_glyph_path(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
  cairo_fill(cr_);
  cairo_restore(cr_);
}

}  // namespace forms
