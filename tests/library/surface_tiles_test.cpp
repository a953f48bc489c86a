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
// seconds ticking in between: the tiles stay no larger than the texts, with their room. An
// area often meets both texts on the way (a text's box between its new top and its old left,
// say), and its ink is then in two places with a gap between them; the backend gives such a
// paint as one Painted a place.
TEST(SurfaceTiles, TilesStayTheSizeOfTheInkHoweverOftenTheTextsMove) {
  const TRect client{0, 0, 1280, 1024};
  struct Text {
    int Width, Height;
    TRect Box;
  };
  Text texts[] = {{664, 156, {10, 10, 664, 156}}, {892, 156, {10, 300, 892, 156}}};
  // The ink of a text in its box, as a font of that size leaves it; a tick's digits are each
  // inked a little differently.
  const auto inkOf = [](const TRect& box, int wobble) {
    return TRect{box.Left + 14 + wobble, box.Top + 23, box.Width - 22 - 2 * wobble, box.Height - 52};
  };
  unsigned seed = 1;
  const auto place = [&seed](int extent, int size) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(extent - size - 20)) + 10;
  };
  std::vector<Tile> tiles;
  // Paints each area with whatever ink of the texts falls in it, and carries out the plan.
  const auto paint = [&](const std::vector<TRect>& areas, int wobble) {
    std::vector<Painted> paints;
    for (const TRect& area : areas) {
      const std::size_t before = paints.size();
      for (const Text& t : texts) {
        if (const TRect ink = Intersection(inkOf(t.Box, wobble), area); !ink.IsEmpty()) paints.push_back({area, ink});
      }
      if (paints.size() == before) paints.push_back({area, {}});
    }
    tiles = Carry(tiles, PlanPaints(tiles, paints));
  };
  // The two boxes, the texts' ink with its room inside them: the tiles need no more.
  const long boxes = 664L * 156 + 892L * 156;
  for (int move = 0; move <= 100; ++move) {
    SCOPED_TRACE(move);
    // Each change of a text's top or left repaints the box it leaves and the box it takes:
    // both tops, both lefts, then both tops again until the texts are apart.
    std::vector<TRect> areas;
    const auto moveTo = [&](Text& t, int left, int top) {
      areas.push_back(t.Box);
      t.Box.Left = left;
      t.Box.Top = top;
      areas.push_back(t.Box);
    };
    const auto drawTops = [&] {
      for (Text& t : texts) moveTo(t, t.Box.Left, place(client.Height, t.Height));
    };
    drawTops();
    for (Text& t : texts) moveTo(t, place(client.Width, t.Width), t.Box.Top);
    while (std::abs(texts[0].Box.Top - texts[1].Box.Top) < 156 + 78) drawTops();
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

// An area between the date's new top and its old left meets both texts; once they move on,
// the areas of their old places take every tile of that paint with them.
TEST(SurfaceTiles, AnAreaMeetingBothTextsLeavesNothingBehindWhenTheyMove) {
  const auto inkOf = [](const TRect& box) { return TRect{box.Left + 14, box.Top + 23, box.Width - 22, 104}; };
  const TRect time{132, 529, 664, 156}, date{362, 283, 892, 156}, between{362, 404, 892, 156};
  std::vector<Tile> tiles;
  std::vector<Painted> paints{{between, Intersection(inkOf(date), between)},
                              {between, Intersection(inkOf(time), between)},
                              {time, inkOf(time)},
                              {date, inkOf(date)}};
  tiles = Carry(tiles, PlanPaints(tiles, paints));
  ExpectSound(tiles, {inkOf(time), inkOf(date)});
  const TRect time2{300, 40, 664, 156}, date2{20, 700, 892, 156};
  tiles = Carry(tiles, PlanPaints(tiles, {{time, {}}, {time2, inkOf(time2)}, {date, {}}, {date2, inkOf(date2)}}));
  ExpectSound(tiles, {inkOf(time2), inkOf(date2)});
  for (const Tile& t : tiles) {
    EXPECT_TRUE(Inside(t.Rect, time2) || Inside(t.Rect, date2)) << t.Rect.Left << "," << t.Rect.Top;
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
