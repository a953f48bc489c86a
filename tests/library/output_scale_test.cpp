// The Wayland desktop in device pixels: each output's scale, the grid its surfaces lie on, and
// the outputs laid out anew so that each is its own size in device pixels and none overlaps
// another.
#include <gtest/gtest.h>

#include <OutputScale.h>

using namespace forms;

namespace {

// Scales are counted in 120ths, so 120 is 1 and 180 is one and a half. Where fractions are drawn,
// the mode divided by the logical size decides: 1536 / 1024 gives 180, and a turned output is
// compared with its sides swapped, 1920 / 960. The whole number from wl_output decides where there
// is no logical size, where that size equals the mode, or where fractions are not drawn; a 0 there
// counts as 1.
TEST(OutputScale, ScaleFromTheModeWhereTheCompositorDrawsFractionsItself) {
  const struct {
    const char* Name;
    int ModeWidth, ModeHeight;
    TRect Logical;
    int IntegerScale;
    bool Fractional;
    // Step is the fewest device pixels that make whole logical ones: at 150, 5 of them are 4
    // logical; at 180, 3 are 2.
    int Scale, Step;
  } cases[] = {
      {"none", 1920, 1080, {0, 0, 1920, 1080}, 1, true, 120, 1},
      {"double", 2560, 1600, {0, 0, 1280, 800}, 2, true, 240, 2},
      {"one and a half", 1536, 1152, {0, 0, 1024, 768}, 2, true, 180, 3},
      {"a quarter more", 1600, 900, {0, 0, 1280, 720}, 2, true, 150, 5},
      {"turned on its side", 1920, 1080, {0, 0, 540, 960}, 2, true, 240, 2},
      {"one and a half, rounded up where the compositor scales down", 1920, 1080, {0, 0, 1280, 720}, 2, false, 240,
       2},
      {"no logical size: wl_output's", 2048, 1536, {0, 0, 0, 0}, 2, true, 240, 2},
      {"a desktop laid out in device pixels: wl_output's", 2048, 1536, {0, 0, 2048, 1536}, 2, true, 240, 2},
      {"no scale at all", 1024, 768, {0, 0, 0, 0}, 0, false, 120, 1},
  };
  for (const auto& c : cases) {
    const int scale = ScaleOf(c.ModeWidth, c.ModeHeight, c.Logical, c.IntegerScale, c.Fractional);
    EXPECT_EQ(scale, c.Scale) << c.Name;
    EXPECT_EQ(DeviceStep(scale), c.Step) << c.Name;
    // 8 logical pixels are whole device pixels at each scale of the table (16 at 240, 12 at 180,
    // 10 at 150), so the way there and back must lose nothing.
    EXPECT_EQ(ToLogical(ToDevice(8, scale), scale), 8) << c.Name;
  }
}

// An output that grows pushes on those beyond it: 1280 x 720 at 180 becomes 1920 x 1080, so its
// right neighbour moves from x = 1280 to 1920. In the row of three the last one lands at 1024 +
// 2560 = 3584.
TEST(OutputScale, DeviceRectsKeepTheOutputsApart) {
  const struct {
    const char* Name;
    std::vector<LogicalOutput> Outputs;
    std::vector<TRect> Device;
  } cases[] = {
      {"one at 1", {{{0, 0, 1024, 768}, 120}}, {{0, 0, 1024, 768}}},
      {"2 left of 1",
       {{{0, 0, 1280, 800}, 240}, {{1280, 0, 1024, 768}, 120}},
       {{0, 0, 2560, 1600}, {2560, 0, 1024, 768}}},
      {"1.5 left of 1",
       {{{0, 0, 1280, 720}, 180}, {{1280, 0, 1920, 1080}, 120}},
       {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
      {"2 left of 1, from a negative place",
       {{{-1280, 0, 1280, 800}, 240}, {{0, 0, 1024, 768}, 120}},
       {{-1280, 0, 2560, 1600}, {1280, 0, 1024, 768}}},
      {"2 above 1",
       {{{0, 0, 1280, 800}, 240}, {{0, 800, 1024, 768}, 120}},
       {{0, 0, 2560, 1600}, {0, 1600, 1024, 768}}},
      {"laid out in device pixels already, 2 left of 1",
       {{{0, 0, 2048, 1536}, 240, true}, {{2048, 0, 1024, 768}, 120, true}},
       {{0, 0, 2048, 1536}, {2048, 0, 1024, 768}}},
      {"a row of three, the middle at 2",
       {{{0, 0, 1024, 768}, 120}, {{1024, 0, 1280, 800}, 240}, {{2304, 0, 800, 600}, 120}},
       {{0, 0, 1024, 768}, {1024, 0, 2560, 1600}, {3584, 0, 800, 600}}},
  };
  for (const auto& c : cases) {
    const std::vector<TRect> device = DeviceRects(c.Outputs);
    EXPECT_EQ(device, c.Device) << c.Name;
    for (std::size_t i = 0; i < device.size(); ++i) {
      for (std::size_t j = i + 1; j < device.size(); ++j) {
        EXPECT_FALSE(device[i].Intersects(device[j])) << c.Name << ": outputs " << i << " and " << j;
      }
    }
  }
}

}  // namespace
