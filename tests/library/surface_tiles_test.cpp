// The Wayland backend's layout of a window in small surfaces: the background pieces cover
// exactly what the tiles leave, and a paint's plan keeps every piece of ink in exactly one tile.
#include <SurfaceTiles.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace forms;

namespace {

// How many of the rectangles cover each pixel of `whole`.
std::vector<int> Coverage(const TRect& whole, const std::vector<TRect>& rects) {
  std::vector<int> count(static_cast<std::size_t>(whole.Width * whole.Height));
  for (const TRect& r : rects) {
    for (int y = r.Top; y < r.Bottom(); ++y) {
      for (int x = r.Left; x < r.Right(); ++x) {
        if (whole.Contains(x, y)) ++count[static_cast<std::size_t>((y - whole.Top) * whole.Width + (x - whole.Left))];
      }
    }
  }
  return count;
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.IsEmpty() || Intersection(inner, outer) == inner;
}

}  // namespace

TEST(SurfaceTiles, BackgroundCoversWhatTheTilesLeaveOnce) {
  struct Case {
    const char* Name;
    TRect Whole;
    std::vector<TRect> Holes;
  };
  const Case cases[] = {
      {"no tiles", {0, 0, 40, 30}, {}},
      {"one tile inside", {0, 0, 40, 30}, {{10, 5, 12, 8}}},
      {"a tile on the edges", {0, 0, 40, 30}, {{0, 0, 40, 6}}},
      {"tiles on the same rows", {0, 0, 40, 30}, {{2, 4, 10, 10}, {20, 8, 15, 10}}},
      {"tiles one above the other", {0, 0, 40, 30}, {{5, 2, 30, 6}, {8, 16, 20, 9}}},
      {"tiles side by side", {0, 0, 40, 30}, {{5, 5, 10, 10}, {15, 5, 10, 10}}},
      {"a tile reaching out of the window", {0, 0, 40, 30}, {{30, 20, 20, 20}}},
      {"a tile covering it all", {0, 0, 40, 30}, {{-5, -5, 60, 60}}},
      {"a window away from the origin", {100, 50, 40, 30}, {{110, 60, 5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TRect> pieces = Complement(c.Whole, c.Holes);
    std::vector<TRect> all = pieces;
    all.insert(all.end(), c.Holes.begin(), c.Holes.end());
    const std::vector<int> count = Coverage(c.Whole, all);
    EXPECT_TRUE(std::all_of(count.begin(), count.end(), [](int n) { return n == 1; }))
        << "every pixel covered once, by a piece or a tile";
    for (const TRect& p : pieces) EXPECT_TRUE(Inside(p, c.Whole) && !p.IsEmpty());
    // A band between two tile edges has at most one gap more than it has tiles: the pieces
    // stay few however large the window, each a surface of its own.
    const std::size_t k = c.Holes.size();
    EXPECT_LE(pieces.size(), (2 * k + 1) * (k + 1));
  }
}

TEST(SurfaceTiles, PlanKeepsEveryInkInOneTileAndTilesApart) {
  struct Case {
    const char* Name;
    std::vector<Tile> Tiles;
    TRect Area, Ink;
    std::vector<std::size_t> Dropped;
    std::size_t Redrawn;
    std::vector<TRect> Added;
  };
  const Case cases[] = {
      {"a new text, with room inside the area", {}, {0, 0, 100, 50}, {30, 10, 30, 12}, {}, 0, {{6, 4, 78, 24}}},
      {"a plain area adds nothing", {}, {0, 0, 100, 50}, {}, {}, 0, {}},
      {"a long text in tiles side by side", {}, {10, 10, 300, 12}, {10, 10, 300, 12}, {}, 0,
       {{10, 10, kTileWidth, 12}, {10 + kTileWidth, 10, kTileWidth, 12}, {10 + 2 * kTileWidth, 10, 300 - 2 * kTileWidth, 12}}},
      {"a change across two tiles redraws both", {{{0, 0, 20, 10}, {0, 0, 20, 10}}, {{20, 0, 20, 10}, {20, 0, 20, 10}}},
       {15, 0, 10, 10}, {16, 1, 8, 8}, {}, 2, {}},
      {"a changed character inside its tile", {{{10, 10, 30, 12}, {10, 10, 30, 12}}}, {30, 10, 10, 12},
       {31, 11, 8, 10}, {}, 1, {}},
      {"a text moved away", {{{10, 10, 30, 12}, {10, 10, 30, 12}}}, {10, 10, 30, 12}, {}, {0}, 0, {}},
      {"a moved text's new place", {{{10, 10, 30, 12}, {10, 10, 30, 12}}}, {60, 30, 30, 12}, {60, 30, 30, 12}, {},
       0, {{60, 30, 30, 12}}},
      {"a longer text takes in its old tile", {{{10, 10, 30, 12}, {10, 10, 30, 12}}}, {30, 10, 30, 12},
       {30, 10, 30, 12}, {0}, 0, {{10, 10, 50, 12}}},
      {"a paint of part of a tile keeps its ink", {{{10, 10, 30, 12}, {10, 10, 30, 12}}}, {0, 0, 20, 50}, {}, {}, 1,
       {}},
      {"a new tile takes in every tile it meets, one after another",
       {{{10, 10, 20, 10}, {10, 10, 20, 10}}, {{40, 10, 20, 10}, {40, 10, 20, 10}}, {{70, 40, 10, 5}, {70, 40, 10, 5}}},
       {25, 0, 20, 50}, {25, 5, 20, 10}, {0, 1}, 0, {{10, 0, 50, 21}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TilePlan plan = PlanPaint(c.Tiles, c.Area, c.Ink);
    EXPECT_EQ(plan.Dropped, c.Dropped);
    EXPECT_EQ(plan.Redrawn.size(), c.Redrawn);
    EXPECT_EQ(plan.Added, c.Added);
    // The tiles after the paint: the kept ones with their new ink, and the added one.
    std::vector<Tile> after;
    for (std::size_t i = 0; i < c.Tiles.size(); ++i) {
      if (std::find(plan.Dropped.begin(), plan.Dropped.end(), i) != plan.Dropped.end()) continue;
      Tile t = c.Tiles[i];
      for (const auto& r : plan.Redrawn) {
        if (r.Tile == i) t.Ink = r.Ink;
      }
      EXPECT_TRUE(Inside(t.Ink, t.Rect));
      EXPECT_FALSE(t.Ink.IsEmpty()) << "a tile without ink is dropped";
      after.push_back(t);
    }
    for (const TRect& added : plan.Added) after.push_back({added, added});
    for (std::size_t i = 0; i < after.size(); ++i) {
      for (std::size_t j = i + 1; j < after.size(); ++j) EXPECT_FALSE(after[i].Rect.Intersects(after[j].Rect));
    }
    // The new ink, and old ink the paint did not reach, each lie inside the tiles.
    std::vector<TRect> inks{c.Ink};
    for (const Tile& t : c.Tiles) {
      if (!Inside(t.Ink, c.Area)) inks.push_back(t.Ink);
    }
    for (const TRect& ink : inks) {
      if (ink.IsEmpty()) continue;
      std::vector<TRect> rects;
      for (const Tile& t : after) rects.push_back(t.Rect);
      const std::vector<int> count = Coverage(ink, rects);
      EXPECT_TRUE(std::all_of(count.begin(), count.end(), [](int n) { return n == 1; }));
    }
  }
}
