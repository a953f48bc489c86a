/*
 * Two canvases take the same paint calls: InkCanvas draws nothing and notes the bounds of what is
 * not background, PixmanCanvas draws into an image whose first pixel stands at left_, top_. Both
 * clip to area_ and walk text through GlyphsIn, so they agree on which characters reach the clip.
 * The free functions work on whole images or parts of them: a translucent fill, a scaling by
 * opacity and a search for changed pixels.
 */
#include "TileCanvas.h"

#include <algorithm>
#include <cstring>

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
    // One byte is one character. The cast keeps bytes from 128 up from turning negative where char
    // is signed.
    const Glyph& glyph = fonts.GlyphOf(face, static_cast<unsigned char>(text[i]));
    const TRect ink{pen + glyph.Ink.Left, baseline + glyph.Ink.Top, glyph.Ink.Width, glyph.Ink.Height};
    if (ink.Intersects(clip)) each(static_cast<unsigned char>(text[i]), pen, ink);
    // Characters outside the clip move the pen too, or those after them would be drawn out of
    // place.
    pen += glyph.Advance;
  }
}

// Spreads a byte over sixteen bits with both ends exact: 0 stays 0, 128 becomes 0x8080 and 255
// becomes 0xFFFF.
uint16_t Wide(unsigned channel) { return static_cast<uint16_t>(channel * 257); }

}  // namespace

pixman_color_t Opaque(TColor color) {
  // A TColor has red in its lowest byte, and pixman takes red first.
  return {Wide(color & 0xFF), Wide((color >> 8) & 0xFF), Wide((color >> 16) & 0xFF), 0xFFFF};
}

void FillTranslucent(pixman_image_t* image, TColor color, BYTE alpha) {
  // The channel times the opacity, rounded to sixteen bits, of which pixman keeps the high eight.
  const auto premultiplied = [alpha](unsigned channel) {
    // Channel 255 at opacity 128 gives (65535 * 128 + 127) / 255 = 32896, or 0x8080: the same as
    // the alpha, as full white should when premultiplied.
    return static_cast<uint16_t>((Wide(channel) * alpha + 127) / 255);
  };
  const pixman_color_t colour{premultiplied(color & 0xFF), premultiplied((color >> 8) & 0xFF),
                              premultiplied((color >> 16) & 0xFF), Wide(alpha)};
  const pixman_rectangle16_t all{0, 0, static_cast<uint16_t>(pixman_image_get_width(image)),
                                 static_cast<uint16_t>(pixman_image_get_height(image))};
  // SRC replaces the pixels, alpha included; OVER would blend with whatever the image held.
  pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &colour, 1, &all);
}

// Pixman has no fast path for this (IN_REVERSE by a solid colour) and takes its general one,
// some twenty instructions a pixel; the same sum done here on each byte, which the compiler
// does sixteen at a time, gives the same bytes.
void ScaleByAlpha(pixman_image_t* image, const TRect& rect, BYTE alpha) {
  auto* const bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(image));
  const int stride = pixman_image_get_stride(image);
  for (int y = rect.Top; y < rect.Bottom(); ++y) {
    uint8_t* const row = bits + static_cast<std::ptrdiff_t>(y) * stride + rect.Left * 4;
    for (int i = 0; i < rect.Width * 4; ++i) {
      // Division by 255, rounded, without dividing: 200 at opacity 128 gives t = 25728, then
      // (25728 + 100) >> 8 = 100. The largest t is 65153, so sixteen bits hold it, and opacity 255
      // changes nothing.
      const uint16_t t = static_cast<uint16_t>(row[i] * alpha + 0x80);
      row[i] = static_cast<uint8_t>((t + (t >> 8)) >> 8);
    }
  }
}

TRect ChangedPixels(pixman_image_t* before, pixman_image_t* after, const TRect& rect) {
  const uint32_t* const was = pixman_image_get_data(before);
  const uint32_t* const is = pixman_image_get_data(after);
  // In pixels, and used for both images, which must therefore have the same layout.
  const std::ptrdiff_t stride = pixman_image_get_stride(before) / 4;
  const auto width = static_cast<std::size_t>(rect.Width);
  int top = -1, bottom = 0, left = rect.Right(), right = rect.Left;
  for (int y = rect.Top; y < rect.Bottom(); ++y) {
    const uint32_t* const a = was + y * stride + rect.Left;
    const uint32_t* const b = is + y * stride + rect.Left;
    if (std::memcmp(a, b, width * 4) == 0) continue;
    if (top < 0) top = y;
    bottom = y + 1;
    // The rows are known to differ, so both scans stop at a changed pixel and need no bounds
    // check.
    std::size_t first = 0, end = width;
    while (a[first] == b[first]) ++first;
    while (a[end - 1] == b[end - 1]) --end;
    left = std::min(left, rect.Left + static_cast<int>(first));
    right = std::max(right, rect.Left + static_cast<int>(end));
  }
  if (top < 0) return {};
  return {left, top, right - left, bottom - top};
}

// Keeps inks_ free of overlaps. With 0 to 10 and 20 to 30 noted on one line, adding 5 to 25 grows
// to 0 to 25, then meets the second and ends as 0 to 30.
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
    other = inks_.begin();
  }
  inks_.push_back(ink);
}

void InkCanvas::FillRect(const TRect& rect, TColor color) {
  // A fill in the background colour adds nothing, nor does it take away ink noted earlier.
  if (color != background_) Add(Intersection(rect, area_));
}

void InkCanvas::DrawString(FontId font, int x, int y, std::string_view text, TColor, const TRect& clip) {
  WaylandFonts::Face* face = fonts_.Find(font);
  if (!face) return;
  const TRect within = Intersection(clip, area_);
  TRect ink;
  // The whole string makes one rectangle, gaps between words included, and its colour is not
  // looked at.
  GlyphsIn(fonts_, *face, x, y, text, within,
           [&](unsigned char, int, const TRect& glyph) { ink = Union(ink, Intersection(glyph, within)); });
  Add(ink);
}

void PixmanCanvas::FillRect(const TRect& rect, TColor color) {
  // Clipped before the shift and the narrowing to sixteen bits, so a huge rect cannot wrap round.
  const TRect r = Intersection(rect, area_);
  if (r.IsEmpty()) return;
  const pixman_color_t colour = Opaque(color);
  const pixman_rectangle16_t box{static_cast<int16_t>(r.Left - left_), static_cast<int16_t>(r.Top - top_),
                                 static_cast<uint16_t>(r.Width), static_cast<uint16_t>(r.Height)};
  pixman_image_fill_rectangles(PIXMAN_OP_SRC, image_, &colour, 1, &box);
}

void PixmanCanvas::DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) {
  WaylandFonts::Face* face = fonts_.Find(font);
  const TRect within = Intersection(clip, area_);
  if (!face || within.IsEmpty()) return;
  const pixman_color_t colour = Opaque(color);
  const PixmanImage source(pixman_image_create_solid_fill(&colour));
  pixman_region32_t region;
  // GlyphsIn picks whole characters; this region, in the image's own coordinates, cuts those that
  // straddle the edge.
  pixman_region32_init_rect(&region, within.Left - left_, within.Top - top_, static_cast<unsigned>(within.Width),
                            static_cast<unsigned>(within.Height));
  pixman_image_set_clip_region32(image_, &region);
  const int baseline = y + face->Ascent;
  GlyphsIn(fonts_, *face, x, y, text, within, [&](unsigned char c, int pen, const TRect&) {
    pixman_image_t* mask = fonts_.MaskOf(*face, c);
    if (!mask) return;
    const Glyph& glyph = fonts_.GlyphOf(*face, c);
    // OVER blends the colour through the mask onto what is there, so the background has to be
    // painted before the text.
    pixman_image_composite32(PIXMAN_OP_OVER, source.get(), mask, image_, 0, 0, 0, 0,
                             pen + glyph.MaskLeft - left_, baseline + glyph.MaskTop - top_,
                             pixman_image_get_width(mask), pixman_image_get_height(mask));
  });
  // The clip belongs to the image and would cut later paints as well. Pixman made its own copy of
  // the region, which is still freed here.
  pixman_image_set_clip_region32(image_, nullptr);
  pixman_region32_fini(&region);
}

}  // namespace forms
