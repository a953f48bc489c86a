// The two canvases a window's paint goes through: the first only finds where the paint puts
// anything but the window's colour (its ink), so the backend knows which tiles it needs; the
// second draws the same paint into a buffer.
#pragma once

#include <forms/Platform.h>

#include <vector>

#include "Pixels.h"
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

// Draws in client coordinates, at the window's opacity, into a picture whose top left corner is
// at (left, top), only inside `area`. The picture holds the whole paint once the canvas is gone.
// With stamps, glyphs drawn the same way in another picture of the same update are copied.
class PixelCanvas final : public Canvas {
 public:
  PixelCanvas(WaylandFonts& fonts, const Pixels& picture, int left, int top, const TRect& area, BYTE alpha,
              Stamps* stamps = nullptr)
      : fonts_(fonts), painter_(picture, stamps), left_(left), top_(top), area_(area), alpha_(alpha) {}
  void FillRect(const TRect& rect, TColor color) override;
  void DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) override;

 private:
  // The client rectangle in the picture's pixels.
  TRect InPicture(const TRect& rect) const { return {rect.Left - left_, rect.Top - top_, rect.Width, rect.Height}; }

  WaylandFonts& fonts_;
  Painter painter_;
  int left_;
  int top_;
  TRect area_;
  BYTE alpha_;
};

}  // namespace forms
