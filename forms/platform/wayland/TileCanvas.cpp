/*
 * Both canvases clip to their area in client coordinates and lay text out through the same glyph
 * walk, so the ink found matches where glyphs are drawn. InkCanvas merges the bounds it finds into
 * a list; PixelCanvas shifts to picture coordinates only when it calls its painter.
 */
#include "TileCanvas.h"

#include "SurfaceTiles.h"

namespace forms {

namespace {

// Calls each(glyph, pen, ink) for every character whose ink reaches into clip, pen being
// where it starts on the baseline.
template <class Each>
void GlyphsIn(WaylandFonts& fonts, WaylandFonts::Face& face, int x, int y, std::string_view text, const TRect& clip,
              const Each& each) {
  int pen = x;
  const int baseline = y + face.Ascent;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = fonts.GlyphOf(face, static_cast<unsigned char>(text[i]));
    const TRect ink{pen + glyph.Ink.Left, baseline + glyph.Ink.Top, glyph.Ink.Width, glyph.Ink.Height};
    if (ink.Intersects(clip)) each(static_cast<unsigned char>(text[i]), pen, ink);
    // Characters outside the clip advance the pen too, or later ones would shift left.
    pen += glyph.Advance;
  }
}

}  // namespace

void InkCanvas::Add(TRect ink) {
  if (ink.IsEmpty()) return;
  for (auto other = inks_.begin(); other != inks_.end();) {
    if (!other->Intersects(ink)) {
      ++other;
      continue;
    }
    // The joined bounds may meet more of the others.
    ink = Union(ink, *other);
    inks_.erase(other);
    // Starting over also rechecks entries already passed, and erasing invalidated the iterator.
    // The list shrinks each time, so this ends with no two entries intersecting.
    other = inks_.begin();
  }
  inks_.push_back(ink);
}

void InkCanvas::FillRect(const TRect& rect, TColor color) {
  // A fill in the background colour adds no ink, but takes away none recorded earlier either.
  if (color != background_) Add(Intersection(rect, area_));
}

// The colour is ignored: text counts as ink even in the background's colour.
void InkCanvas::DrawString(FontId font, int x, int y, std::string_view text, TColor, const TRect& clip) {
  WaylandFonts::Face* face = fonts_.Find(font);
  if (!face) return;
  const TRect within = Intersection(clip, area_);
  TRect ink;
  GlyphsIn(fonts_, *face, x, y, text, within,
           [&](unsigned char, int, const TRect& glyph) { ink = Union(ink, Intersection(glyph, within)); });
  Add(ink);
}

void PixelCanvas::FillRect(const TRect& rect, TColor color) {
  const TRect r = Intersection(rect, area_);
  if (!r.IsEmpty()) painter_.Fill(InPicture(r), Premultiplied(color, alpha_));
}

void PixelCanvas::DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) {
  WaylandFonts::Face* face = fonts_.Find(font);
  const TRect within = Intersection(clip, area_);
  if (!face || within.IsEmpty()) return;
  const std::uint32_t colour = Premultiplied(color, alpha_);
  const int baseline = y + face->Ascent;
  GlyphsIn(fonts_, *face, x, y, text, within, [&](unsigned char c, int pen, const TRect&) {
    const Coverage* mask = fonts_.MaskOf(*face, c);
    if (!mask) return;
    const Glyph& glyph = fonts_.GlyphOf(*face, c);
    // With pen 130, MaskLeft -1 and left_ 100, the mask starts at picture column 29.
    painter_.Mix(pen + glyph.MaskLeft - left_, baseline + glyph.MaskTop - top_, *mask, colour, InPicture(within));
  });
}

}  // namespace forms
