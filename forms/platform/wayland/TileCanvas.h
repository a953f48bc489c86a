// The two canvases a window's paint goes through: the first only finds where the paint puts
// anything but the window's colour (its ink), so the backend knows which tiles it needs; the
// second draws the same paint with pixman into a buffer.
#pragma once

#include <forms/Platform.h>

#include <vector>

#include "PixmanImage.h"
#include "WaylandFonts.h"

namespace forms {

class InkCanvas final : public Canvas {
 public:
  InkCanvas(WaylandFonts& fonts, TColor background, const TRect& area)
      : fonts_(fonts), background_(background), area_(area) {}
  void FillRect(const TRect& rect, TColor color) override;
  void DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) override;
  // Where the ink is, inside the area: the bounds of each string and fill, those that meet
  // joined. Two texts apart stay apart, and so does the gap between them.
  const std::vector<TRect>& Inks() const { return inks_; }

 private:
  void Add(TRect ink);

  WaylandFonts& fonts_;
  TColor background_;
  TRect area_;
  std::vector<TRect> inks_;
};

// Draws in client coordinates, opaque, into an image whose top left corner is at (left, top),
// only inside `area`.
class PixmanCanvas final : public Canvas {
 public:
  PixmanCanvas(WaylandFonts& fonts, pixman_image_t* image, int left, int top, const TRect& area)
      : fonts_(fonts), image_(image), left_(left), top_(top), area_(area) {}
  void FillRect(const TRect& rect, TColor color) override;
  void DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) override;

 private:
  WaylandFonts& fonts_;
  pixman_image_t* image_;
  int left_;
  int top_;
  TRect area_;
};

// A TColor (0x00BBGGRR) as pixman's colour, opaque.
pixman_color_t Opaque(TColor color);

// Fills the whole image with the colour at an opacity, premultiplied, each channel rounded as
// the window's background pixel has always been.
void FillTranslucent(pixman_image_t* image, TColor color, BYTE alpha);

// Scales every channel of the rectangle by the opacity: an opaque picture becomes the same
// picture premultiplied at that alpha.
void ScaleByAlpha(pixman_image_t* image, const TRect& rect, BYTE alpha);

// The bounds of the pixels of the rectangle that differ between two images of one size; empty
// when none does.
TRect ChangedPixels(pixman_image_t* before, pixman_image_t* after, const TRect& rect);

}  // namespace forms
