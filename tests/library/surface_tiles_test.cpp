// The Wayland backend's layout of a window in small surfaces: the background pieces cover
// exactly what the tiles leave, and a paint's plan keeps every piece of ink in exactly one tile.
#include <SurfaceTiles.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

bool Inside(const TRect& inner, const TRect& outer) { return inner.IsEmpty() || Intersection(inner, outer) == inner; }

// The tiles once the plan is carried out: those kept, with their new ink, then the added ones.
std::vector<Tile> Carry(const std::vector<Tile>& tiles, const TilePlan& plan) {
  std::vector<Tile> after;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    if (std::find(plan.Dropped.begin(), plan.Dropped.end(), i) != plan.Dropped.end()) continue;
    Tile t = tiles[i];
    for (const auto& r : plan.Redrawn) {
      if (r.Tile == i) t.Ink = r.Ink;
    }
    after.push_back(t);
  }
  after.insert(after.end(), plan.Added.begin(), plan.Added.end());
  return after;
}

// Tiles apart from each other, none of them empty of ink or wider than kTileWidth, and every
// piece of ink on the screen in exactly one of them.
void ExpectSound(const std::vector<Tile>& tiles, const std::vector<TRect>& inks) {
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_TRUE(Inside(tiles[i].Ink, tiles[i].Rect));
    EXPECT_FALSE(tiles[i].Ink.IsEmpty()) << "a tile without ink is dropped";
    EXPECT_LE(tiles[i].Rect.Width, kTileWidth);
    for (std::size_t j = i + 1; j < tiles.size(); ++j) EXPECT_FALSE(tiles[i].Rect.Intersects(tiles[j].Rect));
  }
  std::vector<TRect> rects;
  for (const Tile& t : tiles) rects.push_back(t.Rect);
  for (const TRect& ink : inks) {
    if (ink.IsEmpty()) continue;
    const std::vector<int> count = Coverage(ink, rects);
    EXPECT_TRUE(std::all_of(count.begin(), count.end(), [](int n) { return n == 1; }));
  }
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
    std::vector<Painted> Paints;
    std::vector<std::size_t> Dropped;
    std::size_t Redrawn;
    std::vector<Tile> Added;
  };
  const int half = 150;  // a 300-pixel text in strips of one width
  const Case cases[] = {
      {"a new text, with room inside the area",
       {},
       {{{0, 0, 100, 50}, {30, 10, 30, 12}}},
       {},
       0,
       {{{6, 4, 78, 24}, {30, 10, 30, 12}}}},
      {"a plain area adds nothing", {}, {{{0, 0, 100, 50}, {}}}, {}, 0, {}},
      {"a long text in strips of one width",
       {},
       {{{10, 10, 300, 12}, {10, 10, 300, 12}}},
       {},
       0,
       {{{10, 10, half, 12}, {10, 10, half, 12}}, {{10 + half, 10, half, 12}, {10 + half, 10, half, 12}}}},
      {"a change across two tiles redraws both",
       {{{0, 0, 20, 10}, {0, 0, 20, 10}}, {{20, 0, 20, 10}, {20, 0, 20, 10}}},
       {{{15, 0, 10, 10}, {16, 1, 8, 8}}},
       {},
       2,
       {}},
      {"a changed character inside its tile",
       {{{10, 10, 30, 12}, {10, 10, 30, 12}}},
       {{{30, 10, 10, 12}, {31, 11, 8, 10}}},
       {},
       1,
       {}},
      {"a text moved away", {{{10, 10, 30, 12}, {10, 10, 30, 12}}}, {{{10, 10, 30, 12}, {}}}, {0}, 0, {}},
      {"a moved text's new place",
       {{{10, 10, 30, 12}, {10, 10, 30, 12}}},
       {{{60, 30, 30, 12}, {60, 30, 30, 12}}},
       {},
       0,
       {{{60, 30, 30, 12}, {60, 30, 30, 12}}}},
      {"a longer text takes in its old tile",
       {{{10, 10, 30, 12}, {10, 10, 30, 12}}},
       {{{30, 10, 30, 12}, {30, 10, 30, 12}}},
       {0},
       0,
       {{{10, 10, 50, 12}, {10, 10, 50, 12}}}},
      {"a text moved onto part of its old place takes nothing of it",
       {{{10, 10, 100, 20}, {12, 12, 96, 16}}},
       {{{10, 10, 100, 20}, {}}, {{60, 15, 100, 20}, {62, 17, 96, 16}}},
       {0},
       0,
       {{{60, 15, 100, 20}, {62, 17, 96, 16}}}},
      {"texts moved, one onto the other's old place, take nothing of the old tiles",
       {{{10, 10, 100, 20}, {12, 12, 96, 16}}, {{10, 60, 100, 20}, {12, 62, 96, 16}}},
       {{{10, 10, 100, 20}, {10, 10, 88, 13}},
        {{200, 10, 100, 20}, {202, 12, 96, 16}},
        {{10, 60, 100, 20}, {}},
        {{0, 5, 120, 20}, {2, 7, 96, 16}}},
       {0, 1},
       0,
       {{{200, 10, 100, 20}, {202, 12, 96, 16}}, {{0, 5, 120, 20}, {2, 7, 96, 16}}}},
      {"a paint of part of a tile keeps its ink",
       {{{10, 10, 30, 12}, {10, 10, 30, 12}}},
       {{{0, 0, 20, 50}, {}}},
       {},
       1,
       {}},
      {"a new tile takes in every tile it meets, one after another",
       {{{10, 10, 20, 10}, {10, 10, 20, 10}}, {{40, 10, 20, 10}, {40, 10, 20, 10}}, {{70, 40, 10, 5}, {70, 40, 10, 5}}},
       {{{25, 0, 20, 50}, {25, 5, 20, 10}}},
       {0, 1},
       0,
       {{{10, 0, 50, 21}, {10, 5, 50, 15}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TilePlan plan = PlanPaints(c.Tiles, c.Paints);
    EXPECT_EQ(plan.Dropped, c.Dropped);
    EXPECT_EQ(plan.Redrawn.size(), c.Redrawn);
    ASSERT_EQ(plan.Added.size(), c.Added.size());
    for (std::size_t i = 0; i < c.Added.size(); ++i) {
      EXPECT_EQ(plan.Added[i].Rect, c.Added[i].Rect);
      EXPECT_EQ(plan.Added[i].Ink, c.Added[i].Ink);
    }
    // The new ink, and old ink the areas did not wholly cover, each lie in one tile.
    std::vector<TRect> areas, inks;
    for (const Painted& p : c.Paints) {
      areas.push_back(p.Area);
      inks.push_back(p.Ink);
    }
    for (const Tile& t : c.Tiles) {
      if (!Complement(t.Ink, areas).empty()) inks.push_back(t.Ink);
    }
    ExpectSound(Carry(c.Tiles, plan), inks);
  }
}

// A clock's two texts move to a new place again and again, as they do every few minutes, its
// seconds ticking in between: the tiles stay no larger than the texts, with their room.
TEST(SurfaceTiles, TilesStayTheSizeOfTheInkHoweverOftenTheTextsMove) {
  const TRect client{0, 0, 1920, 1080};
  struct Text {
    int Width, Height;
    TRect Box;
  };
  Text texts[] = {{680, 160, {0, 0, 680, 160}}, {800, 160, {0, 300, 800, 160}}};
  // The ink of a text in its box, as a font of that size leaves it; a tick's digits are each
  // inked a little differently.
  const auto inkOf = [](const TRect& box, int wobble) {
    return TRect{box.Left + 4 + wobble, box.Top + 22, box.Width - 8 - 2 * wobble, box.Height - 44};
  };
  unsigned seed = 1;
  const auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(below));
  };
  std::vector<Tile> tiles;
  // Paints each area with whatever ink of the texts falls in it, and carries out the plan.
  const auto paint = [&](const std::vector<TRect>& areas, int wobble) {
    std::vector<Painted> paints;
    for (const TRect& area : areas) {
      TRect ink;
      for (const Text& t : texts) ink = Union(ink, Intersection(inkOf(t.Box, wobble), area));
      paints.push_back({area, ink});
    }
    tiles = Carry(tiles, PlanPaints(tiles, paints));
  };
  // The two boxes, the texts' ink with its room inside them: the tiles need no more.
  const long boxes = 680L * 160 + 800L * 160;
  for (int move = 0; move <= 100; ++move) {
    SCOPED_TRACE(move);
    // The clock sets each text's top, then its left, each change repainting the box left and
    // the box taken; the texts end apart by half a text's height at least.
    std::vector<TRect> areas;
    do {
      for (Text& t : texts) {
        areas.push_back(t.Box);
        t.Box.Top = next(client.Height - t.Height);
        areas.push_back(t.Box);
      }
    } while (std::abs(texts[0].Box.Top - texts[1].Box.Top) < 240);
    for (Text& t : texts) {
      areas.push_back(t.Box);
      t.Box.Left = next(client.Width - t.Width);
      areas.push_back(t.Box);
    }
    paint(areas, 0);
    for (int tick = 1; tick <= 12; ++tick) {
      const TRect& clock = texts[0].Box;
      paint({{clock.Right() - 170, clock.Top, 170, clock.Height}}, tick % 4);
    }
    ExpectSound(tiles, {inkOf(texts[0].Box, 0), inkOf(texts[1].Box, 0)});
    long area = 0;
    for (const Tile& t : tiles) area += static_cast<long>(t.Rect.Width) * t.Rect.Height;
    EXPECT_LE(area, boxes);
  }
}

// On an output of scale 2 or 3, the tiles of texts at odd places, and of texts cut into strips,
// lie on the grid of the scale, apart from each other, holding all the ink.
TEST(SurfaceTiles, TilesStayOnTheGridOfTheScale) {
  for (const int step : {2, 3}) {
    SCOPED_TRACE(step);
    std::vector<Tile> tiles;
    std::vector<TRect> inks;
    for (const TRect& box : {TRect{13, 7, 681, 161}, TRect{701, 401, 1201, 161}, TRect{15, 9, 681, 161}}) {
      const TRect area = AlignOut(box, step);
      const TRect ink = AlignOut({box.Left + 5, box.Top + 21, box.Width - 9, box.Height - 43}, step);
      inks.push_back(ink);
      tiles = Carry(tiles, PlanPaints(tiles, {{area, ink}}, step));
      for (const Tile& t : tiles) EXPECT_EQ(AlignOut(t.Rect, step), t.Rect);
    }
    inks.erase(inks.begin());  // painted over by the third
    ExpectSound(tiles, inks);
  }
}
