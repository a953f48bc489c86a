// How the Wayland backend draws: opaque paint seen at the window's opacity. A glyph's edge mixed
// into a translucent picture must look as the same edge drawn opaque and then faded, keep the
// picture's alpha, and touch nothing outside its clip.
#include <Pixels.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace forms;

namespace {

struct Picture {
  std::vector<std::uint32_t> Memory;
  Pixels View;
  Picture(int width, int height, std::uint32_t pixel)
      : Memory(static_cast<std::size_t>(width * height), pixel), View{Memory.data(), width, height, width} {}
  std::uint32_t At(int x, int y) const { return Memory[static_cast<std::size_t>(y * View.Width + x)]; }
};

Coverage Row(const std::vector<std::uint8_t>& values) {
  Coverage c;
  c.Width = static_cast<int>(values.size());
  c.Height = 1;
  c.Data = std::make_unique<std::uint8_t[]>(values.size());
  std::copy(values.begin(), values.end(), c.Data.get());
  return c;
}

int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

TEST(Pixels, PremultipliedRoundsEachChannelAndKeepsTheAlpha) {
  const struct {
    TColor Color;
    BYTE Alpha;
    std::uint32_t Pixel;
  } cases[] = {
      {0x00808000, 255, 0xFF008080},  // teal, opaque: TColor's BGR becomes ARGB
      {0x00808000, 240, 0xF0007878},  // 128 * 240 / 255 = 120.5, rounded to 120
      {0x00FFFFFF, 5, 0x05050505},   {0x00FFFFFF, 0, 0x00000000}, {0x00000000, 240, 0xF0000000},
  };
  for (const auto& c : cases) EXPECT_EQ(Premultiplied(c.Color, c.Alpha), c.Pixel) << std::hex << c.Color;
}

TEST(Pixels, MixedCoverageIsTheOpaqueMixFadedAndStaysInsideItsClip) {
  for (const BYTE alpha : {BYTE{255}, BYTE{240}, BYTE{75}}) {
    const TColor paper = 0x00204060, ink = 0x00808000, other = 0x00FFFFFF;
    Picture picture(12, 3, Premultiplied(paper, alpha));
    picture.Memory[12 + 5] = Premultiplied(other, alpha);  // one pixel not on the paper
    const std::vector<std::uint8_t> coverage = {0, 1, 64, 127, 128, 200, 254, 255, 255, 9, 0, 77};
    // Ten pixels wide from x = 1 on the middle row, clipped to x < 10: the last two stay paper.
    Mix(picture.View, 0, 1, Row(coverage), Premultiplied(ink, alpha), {1, 0, 9, 3});
    for (int x = 0; x < 12; ++x) {
      const std::uint32_t pixel = picture.At(x, 1);
      const int m = x >= 1 && x < 10 ? coverage[static_cast<std::size_t>(x)] : 0;
      const TColor under = x == 5 ? other : paper;
      EXPECT_EQ(Channel(pixel, 24), alpha) << x;
      for (const int shift : {0, 8, 16}) {
        const double opaque =
            (Channel(Premultiplied(under, 255), shift) * (255.0 - m) + Channel(Premultiplied(ink, 255), shift) * m) /
            255;
        EXPECT_LE(std::abs(Channel(pixel, shift) - opaque * alpha / 255), 1.0) << x << " alpha " << int{alpha};
      }
    }
    for (const int y : {0, 2}) {
      for (int x = 0; x < 12; ++x) EXPECT_EQ(picture.At(x, y), Premultiplied(paper, alpha));
    }
    EXPECT_EQ(picture.At(7, 1), Premultiplied(ink, alpha));  // whole coverage is the ink exactly
  }
}

// The painter writes a glyph over a fill at once rather than after it: whatever the order and
// overlap of fills and glyphs, the picture must end as the same paint drawn step by step.
TEST(Pixels, APainterEndsWithThePictureOfItsStepsDoneInOrder) {
  struct Step {
    bool Glyph;
    TRect Rect;  // a fill's rectangle, or the glyph's box (its coverage is a fixed pattern)
    std::uint32_t Pixel;
    TRect Clip = {0, 0, 40, 30};
  };
  const std::uint32_t paper = Premultiplied(0x00000000, 240), teal = Premultiplied(0x00808000, 240),
                      red = Premultiplied(0x000000FF, 240);
  const struct {
    const char* Name;
    std::vector<Step> Steps;
  } cases[] = {
      {"glyph inside the fill", {{false, {2, 2, 30, 20}, paper}, {true, {5, 4, 13, 9}, teal}}},
      {"glyph clipped", {{false, {2, 2, 30, 20}, paper}, {true, {5, 4, 13, 9}, teal, {8, 5, 4, 30}}}},
      {"glyph partly outside the fill", {{false, {2, 2, 30, 20}, paper}, {true, {25, 15, 13, 9}, teal}}},
      {"glyphs that overlap",
       {{false, {0, 0, 40, 30}, paper}, {true, {5, 4, 13, 9}, teal}, {true, {12, 8, 13, 9}, red}}},
      {"glyphs side by side",
       {{false, {0, 0, 40, 30}, paper}, {true, {5, 4, 13, 9}, teal}, {true, {18, 4, 13, 9}, teal}}},
      {"the same fill again inside it", {{false, {0, 0, 40, 30}, paper}, {false, {3, 3, 10, 10}, paper}}},
      {"a fill over a glyph",
       {{false, {0, 0, 40, 30}, paper}, {true, {5, 4, 13, 9}, teal}, {false, {9, 0, 3, 30}, paper}}},
      {"a glyph on a fill of another colour",
       {{false, {0, 0, 40, 30}, paper}, {false, {4, 3, 20, 12}, red}, {true, {5, 4, 13, 9}, teal}}},
      {"a fill past the picture", {{false, {-5, -5, 60, 60}, red}, {true, {30, 25, 13, 9}, teal}}},
  };
  Coverage glyph;
  glyph.Width = 13;
  glyph.Height = 9;
  glyph.Data = std::make_unique<std::uint8_t[]>(13 * 9);
  for (int i = 0; i < 13 * 9; ++i) glyph.Data[static_cast<std::size_t>(i)] = i % 5 == 0 ? 0 : i % 3 ? 255 : 37 * i;
  const auto moved = [](TRect r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Width, r.Height}; };
  const auto paint = [&](const std::vector<Step>& steps, Picture& to, int dx, int dy, Stamps* stamps) {
    Painter painter(to.View, stamps);
    for (const Step& s : steps) {
      if (s.Glyph) {
        painter.Mix(s.Rect.Left + dx, s.Rect.Top + dy, glyph, s.Pixel, moved(s.Clip, dx, dy));
      } else {
        painter.Fill(moved(s.Rect, dx, dy), s.Pixel);
      }
    }
  };
  const auto step = [&](const std::vector<Step>& steps, Picture& to, int dx, int dy) {
    for (const Step& s : steps) {
      if (s.Glyph) {
        Mix(to.View, s.Rect.Left + dx, s.Rect.Top + dy, glyph, s.Pixel, moved(s.Clip, dx, dy));
      } else {
        Fill(to.View, Intersection(moved(s.Rect, dx, dy), {0, 0, to.View.Width, to.View.Height}), s.Pixel);
      }
    }
  };
  for (const auto& c : cases) {
    Picture painted(40, 30, 0x11223344), stepped(40, 30, 0x11223344);
    paint(c.Steps, painted, 0, 0, nullptr);
    step(c.Steps, stepped, 0, 0);
    EXPECT_TRUE(painted.Memory == stepped.Memory) << c.Name;

    // The same paint into two pictures of one update, moved in the second (of another width),
    // whose glyphs are copied from the first where they were left whole there.
    Stamps stamps;
    Picture first(40, 30, 0x11223344), second(47, 33, 0x11223344), secondStepped(47, 33, 0x11223344);
    paint(c.Steps, first, 0, 0, &stamps);
    paint(c.Steps, second, 5, 2, &stamps);
    step(c.Steps, secondStepped, 5, 2);
    EXPECT_TRUE(first.Memory == stepped.Memory) << c.Name;
    EXPECT_TRUE(second.Memory == secondStepped.Memory) << c.Name << ", copied";
  }
}
