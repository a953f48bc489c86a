// The two canvases a window's paint goes through: the first only finds where the paint puts
// anything but the window's colour (its ink), so the backend knows which tiles it needs; the
// second draws the same paint with cairo into a tile's buffer.
#pragma once

#include <forms/Platform.h>

#include <cairo.h>

#include "WaylandFonts.h"

namespace forms {

class InkCanvas final : public Canvas {
 public:
  InkCanvas(WaylandFonts& fonts, TColor background, const TRect& area)
      : fonts_(fonts), background_(background), area_(area) {}
  void FillRect(const TRect& rect, TColor color) override;
  void DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) override;
  // The bounds of all the ink, inside the area.
  const TRect& Ink() const { return ink_; }

 private:
  WaylandFonts& fonts_;
  TColor background_;
  TRect area_;
  TRect ink_;
};

// Draws in client coordinates into a cairo context whose origin and clip the caller has set.
class CairoCanvas final : public Canvas {
 public:
  CairoCanvas(WaylandFonts& fonts, cairo_t* cr, const TRect& area) : fonts_(fonts), cr_(cr), area_(area) {}
  void FillRect(const TRect& rect, TColor color) override;
  void DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) override;

 private:
  WaylandFonts& fonts_;
  cairo_t* cr_;
  TRect area_;
};

// A TColor (0x00BBGGRR) as cairo's source, at an opacity.
void SetColour(cairo_t* cr, TColor color, BYTE alpha = 255);

}  // namespace forms
