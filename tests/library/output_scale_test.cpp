// The Wayland desktop in device pixels: the outputs laid out anew so that each is its own size
// in device pixels and none overlaps another.
#include <gtest/gtest.h>

#include <OutputScale.h>

using forms::DeviceRects;
using forms::LogicalOutput;
using forms::TRect;

namespace {

TEST(OutputScale, DeviceRectsKeepTheOutputsApart) {
  const struct {
    const char* Name;
    std::vector<LogicalOutput> Outputs;
    std::vector<TRect> Device;
  } cases[] = {
      {"one at 1", {{{0, 0, 1024, 768}, 1}}, {{0, 0, 1024, 768}}},
      {"2 left of 1", {{{0, 0, 1280, 800}, 2}, {{1280, 0, 1024, 768}, 1}}, {{0, 0, 2560, 1600}, {2560, 0, 1024, 768}}},
      {"1.5, drawn at 2, left of 1",
       {{{0, 0, 1280, 720}, 2}, {{1280, 0, 1920, 1080}, 1}},
       {{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}}},
      {"2 left of 1, from a negative place",
       {{{-1280, 0, 1280, 800}, 2}, {{0, 0, 1024, 768}, 1}},
       {{-1280, 0, 2560, 1600}, {1280, 0, 1024, 768}}},
      {"2 above 1", {{{0, 0, 1280, 800}, 2}, {{0, 800, 1024, 768}, 1}}, {{0, 0, 2560, 1600}, {0, 1600, 1024, 768}}},
      {"a row of three, the middle at 2",
       {{{0, 0, 1024, 768}, 1}, {{1024, 0, 1280, 800}, 2}, {{2304, 0, 800, 600}, 1}},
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
