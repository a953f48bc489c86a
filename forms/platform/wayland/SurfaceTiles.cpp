#include "SurfaceTiles.h"

#include <algorithm>
#include <cstdint>

namespace forms {

TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  const int left = std::min(a.Left, b.Left), top = std::min(a.Top, b.Top);
  return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

namespace {

constexpr int kRoom = 24;

struct Gap {
  int Left, Right;
  bool operator==(const Gap&) const = default;
};

// The stretches of [whole.Left, whole.Right()) that no hole covers between top and bottom.
std::vector<Gap> GapsOf(const TRect& whole, const std::vector<TRect>& holes, int top, int bottom) {
  std::vector<Gap> covered;
  for (const TRect& hole : holes) {
    if (hole.Top < bottom && hole.Bottom() > top) covered.push_back({hole.Left, hole.Right()});
  }
  std::sort(covered.begin(), covered.end(), [](const Gap& a, const Gap& b) { return a.Left < b.Left; });
  std::vector<Gap> gaps;
  int x = whole.Left;
  for (const Gap& c : covered) {
    if (c.Left > x) gaps.push_back({x, c.Left});
    x = std::max(x, c.Right);
  }
  if (x < whole.Right()) gaps.push_back({x, whole.Right()});
  return gaps;
}

}  // namespace

std::vector<TRect> Complement(const TRect& whole, const std::vector<TRect>& holes) {
  if (whole.IsEmpty()) return {};
  std::vector<TRect> clipped;
  std::vector<int> edges{whole.Top, whole.Bottom()};
  for (const TRect& hole : holes) {
    const TRect h = Intersection(hole, whole);
    if (h.IsEmpty()) continue;
    clipped.push_back(h);
    edges.push_back(h.Top);
    edges.push_back(h.Bottom());
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<TRect> pieces;
  std::vector<Gap> above;         // the band above's gaps
  std::vector<std::size_t> open;  // and the pieces they grew, in the same order
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int top = edges[i], bottom = edges[i + 1];
    const std::vector<Gap> gaps = GapsOf(whole, clipped, top, bottom);
    if (gaps == above) {
      for (const std::size_t p : open) pieces[p].Height = bottom - pieces[p].Top;
      continue;
    }
    above = gaps;
    open.clear();
    for (const Gap& g : gaps) {
      open.push_back(pieces.size());
      pieces.push_back({g.Left, top, g.Right - g.Left, bottom - top});
    }
  }
  return pieces;
}

namespace {

// Whether the rectangles (which may overlap) cover every pixel of rect. Mostly one of them holds
// it whole, or those that meet it hold less of it than it has (a digit's area over the ink of
// a line of text): the complement is worked out only when neither is so.
bool Covered(const TRect& rect, const std::vector<TRect>& by) {
  if (rect.IsEmpty()) return true;
  std::int64_t met = 0;
  for (const TRect& r : by) {
    const TRect part = Intersection(rect, r);
    if (part == rect) return true;
    met += std::int64_t{part.Width} * part.Height;
  }
  if (met < std::int64_t{rect.Width} * rect.Height) return false;
  return Complement(rect, by).empty();
}

}  // namespace

TRect AlignOut(const TRect& rect, int step) {
  if (rect.IsEmpty() || step <= 1) return rect;
  const auto down = [step](int v) { return (v >= 0 ? v : v - step + 1) / step * step; };
  const auto up = [&](int v) { return down(v + step - 1); };
  const int left = down(rect.Left), top = down(rect.Top);
  return {left, top, up(rect.Right()) - left, up(rect.Bottom()) - top};
}

TilePlan PlanPaints(const std::vector<Tile>& tiles, const std::vector<Painted>& paints, int step) {
  std::vector<TRect> areas;
  for (const Painted& p : paints) areas.push_back(p.Area);
  // Each tile's ink once the paints are done, leaving the new ink aside: what the areas cover
  // is gone; ink partly outside them is kept whole, being known only by its bounds.
  std::vector<TRect> kept(tiles.size());
  std::vector<bool> touched(tiles.size()), dropped(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    touched[i] = std::any_of(areas.begin(), areas.end(), [&](const TRect& a) { return a.Intersects(tiles[i].Rect); });
    kept[i] = touched[i] && Covered(tiles[i].Ink, areas) ? TRect{} : tiles[i].Ink;
  }
  std::vector<Tile> added;  // apart from each other and from the tiles not dropped
  for (const Painted& p : paints) {
    if (p.Ink.IsEmpty()) continue;
    std::vector<TRect> holders;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      if (!dropped[i]) holders.push_back(tiles[i].Rect);
    }
    for (const Tile& a : added) holders.push_back(a.Rect);
    if (Covered(p.Ink, holders)) {
      // Ink that tiles hold already stays in them, each taking its part.
      for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (!dropped[i]) kept[i] = Union(kept[i], Intersection(p.Ink, tiles[i].Rect));
      }
      for (Tile& a : added) a.Ink = Union(a.Ink, Intersection(p.Ink, a.Rect));
      continue;
    }
    // Other ink makes a tile of its own, with some room around it inside its area (a text that
    // changes, a clock's digits each inked a little differently, mostly stays inside the tiles
    // it has), taking in every tile it would overlap.
    const TRect room{p.Ink.Left - kRoom, p.Ink.Top - kRoom / 4, p.Ink.Width + 2 * kRoom, p.Ink.Height + kRoom / 2};
    Tile grown{Intersection(AlignOut(room, step), p.Area), p.Ink};
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (dropped[i] || !tiles[i].Rect.Intersects(grown.Rect)) continue;
        dropped[i] = true;
        grown = {Union(grown.Rect, kept[i]), Union(grown.Ink, kept[i])};
        grew = true;
      }
      for (auto a = added.begin(); a != added.end();) {
        if (!a->Rect.Intersects(grown.Rect)) {
          ++a;
          continue;
        }
        grown = {Union(grown.Rect, a->Rect), Union(grown.Ink, a->Ink)};
        a = added.erase(a);
        grew = true;
      }
    }
    added.push_back(grown);
  }
  TilePlan plan;
  // Side by side, of one width, each with the ink that falls in it: a narrow strip at the end
  // of a text could hold a bit of its last character only, lose it when that character
  // changes and come back with the next, each time a new layout of the window. A strip of
  // room alone holds nothing.
  for (const Tile& a : added) {
    const int strips = (a.Rect.Width + kTileWidth - 1) / kTileWidth;
    const int steps = a.Rect.Width / step;
    for (int i = 0; i < strips; ++i) {
      const int left = a.Rect.Left + steps * i / strips * step;
      const int right = i + 1 == strips ? a.Rect.Right() : a.Rect.Left + steps * (i + 1) / strips * step;
      const TRect strip{left, a.Rect.Top, right - left, a.Rect.Height};
      const TRect ink = Intersection(a.Ink, strip);
      if (!ink.IsEmpty()) plan.Added.push_back({strip, ink});
    }
  }
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    if (dropped[i] || (touched[i] && kept[i].IsEmpty())) {
      plan.Dropped.push_back(i);
    } else if (touched[i]) {
      plan.Redrawn.push_back({i, kept[i]});
    }
  }
  return plan;
}

}  // namespace forms
