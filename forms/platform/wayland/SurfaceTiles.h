// How the Wayland backend lays a window out in small surfaces, to keep its memory small: the
// window's colour comes from a one-pixel buffer stretched over each rectangle of the
// background, and whatever is painted in anything but that colour (text, mostly) lives in
// tiles, small buffers the size of that ink. Tiles never overlap each other or the
// background, since the window's opacity is in each buffer's own alpha: two translucent
// layers over one pixel would show it more opaque than the rest.
#pragma once

#include <forms/Types.h>

#include <cstddef>
#include <vector>

namespace forms {

struct Tile {
  TRect Rect;
  TRect Ink;  // inside Rect: where it holds anything but the window's colour; empty for none
};

// The smallest rectangle holding both; an empty one adds nothing.
TRect Union(const TRect& a, const TRect& b);

// The smallest rectangle on the grid of `step` pixels that holds rect (an empty one stays so).
// On an output of scale s, a surface's place and size are whole logical pixels only on the
// grid of s device pixels.
TRect AlignOut(const TRect& rect, int step);

// Disjoint rectangles that cover `whole` less the holes (disjoint themselves), few of them:
// bands between the holes' top and bottom edges, and a band's gaps joined with the same gaps
// of the band above.
std::vector<TRect> Complement(const TRect& whole, const std::vector<TRect>& holes);

// New tiles are at most this wide: a change to part of a line of text redraws, and needs a
// second buffer for, only the tiles it meets.
constexpr int kTileWidth = 256;

// One paint of an update: its area, and where it put anything but the window's colour (inside
// the area; empty for none). A paint with ink in places apart (two texts) comes as one Painted
// a place, of the same area: the bounds of both would count the gap between them as ink, which
// the texts' own areas never cover whole when they move, and the tile keeping it would grow
// with every move.
struct Painted {
  TRect Area;
  TRect Ink;
};

// What the paints of one update do to the tiles. They are planned together: ink the update's
// areas cover between them is gone once they are all painted, so a text moved to a place that
// meets its old one (or another text's old one) leaves the old tiles nothing to pass on.
struct TilePlan {
  std::vector<std::size_t> Dropped;  // tiles whose ink the paints cleared, or that `Added` takes in
  struct Redraw {
    std::size_t Tile;
    TRect Ink;  // its ink after the paints
  };
  std::vector<Redraw> Redrawn;  // tiles that stay, to be painted again where the areas meet them
  std::vector<Tile> Added;      // new tiles, each painted whole, none wider than kTileWidth
};
// With every tile, area and ink on the grid of `step` pixels, the new tiles are on it too.
TilePlan PlanPaints(const std::vector<Tile>& tiles, const std::vector<Painted>& paints, int step = 1);

}  // namespace forms
