#include "SurfaceTiles.h"

#include <algorithm>

namespace forms {

TRect Union(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  const int left = std::min(a.Left, b.Left), top = std::min(a.Top, b.Top);
  return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

namespace {

constexpr int kRoom = 24;

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.IsEmpty() || Intersection(inner, outer) == inner;
}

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
  std::vector<Gap> above;        // the band above's gaps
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

TilePlan PlanPaint(const std::vector<Tile>& tiles, const TRect& area, const TRect& ink) {
  TilePlan plan;
  // Each tile's ink once the paint is done, leaving the new ink aside: what the paint covered
  // is gone; ink partly outside the area is kept whole, being known only by its bounds.
  std::vector<TRect> kept(tiles.size());
  std::vector<bool> touched(tiles.size()), dropped(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    kept[i] = tiles[i].Ink;
    touched[i] = tiles[i].Rect.Intersects(area);
    if (touched[i] && Inside(tiles[i].Ink, area)) kept[i] = {};
  }
  TRect added;
  if (!ink.IsEmpty()) {
    // Ink that tiles cover already stays in them, each taking its part; other ink makes tiles
    // of its own, taking in every tile they would overlap.
    long covered = 0;
    for (const Tile& t : tiles) {
      const TRect part = Intersection(ink, t.Rect);
      covered += static_cast<long>(part.Width) * part.Height;
    }
    if (covered == static_cast<long>(ink.Width) * ink.Height) {
      for (std::size_t i = 0; i < tiles.size(); ++i) kept[i] = Union(kept[i], Intersection(ink, tiles[i].Rect));
    } else {
      // With some room around the ink, inside the area: a text that changes (a clock's
      // digits, each inked a little differently) mostly stays inside the tiles it has.
      const TRect room{ink.Left - kRoom, ink.Top - kRoom / 4, ink.Width + 2 * kRoom, ink.Height + kRoom / 2};
      added = Intersection(room, area);
      for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < tiles.size(); ++i) {
          if (dropped[i] || !tiles[i].Rect.Intersects(added)) continue;
          dropped[i] = true;
          added = Union(added, kept[i]);
          grew = true;
        }
      }
    }
  }
  for (int left = added.Left; !added.IsEmpty() && left < added.Right(); left += kTileWidth) {
    plan.Added.push_back({left, added.Top, std::min(kTileWidth, added.Right() - left), added.Height});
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
