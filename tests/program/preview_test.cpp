// The screensaver's preview: a child of its host window covering it exactly, the clock in it
// scaled as the host is to monitor 0, moved at random inside it, deaf to input, without the
// guard, and ending with its host.
#include <gtest/gtest.h>

#include <forms/Forms.h>

#include <Preview.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "SimRun.h"

using namespace velumo_test;
using forms::TRect;

namespace {

constexpr forms::THandle kHost = 0x2A0046;

struct PreviewCase {
  const char* Name;
  TRect Monitor;
  int Width, Height;
  int FontHeight;  // 133 scaled by Width / monitor width, at least 6
};
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.Name; }

class Preview : public testing::TestWithParam<PreviewCase> {};

TEST_P(Preview, ShowsTheClockInsideItsHostOnly) {
  const PreviewCase& c = GetParam();
  SimRun run({c.Monitor, {c.Monitor.Right(), 0, 800, 600}});
  const auto runPreview = [&](forms::Platform& platform) { return RunPreview(platform, kHost, c.Width, c.Height); };
  bool checked = false;
  run.At(1500, [&] {
    checked = true;
    const auto& windows = run.Platform().Windows();
    ASSERT_EQ(windows.size(), 1u) << "one window, and none on the second monitor";
    const forms::sim::SimWindow& window = windows.begin()->second;
    EXPECT_EQ(window.Params.ParentWindow, kHost);
    EXPECT_EQ(window.Params.Bounds, (TRect{0, 0, c.Width, c.Height}));
    EXPECT_TRUE(window.Visible);
    EXPECT_FALSE(window.Params.StayOnTop);
    EXPECT_FALSE(window.Params.Layered);
    EXPECT_EQ(window.Params.Cursor, forms::crDefault);
    EXPECT_FALSE(run.Desk().ObjectExists("Velumo")) << "no single-instance guard";

    for (forms::TLabel* label : {PreviewForm->Label1, PreviewForm->Label2}) {
      EXPECT_EQ(label->Font().Height, -c.FontHeight);
      EXPECT_TRUE(label->Font().Bold);
      EXPECT_EQ(label->Font().Color, forms::clTeal);
      EXPECT_TRUE(label->Visible());
    }
    EXPECT_TRUE(std::regex_match(PreviewForm->Label1->Caption(), std::regex(R"(\d\d:\d\d:\d\d)")));
    EXPECT_TRUE(std::regex_match(PreviewForm->Label2->Caption(), std::regex(R"((So|Mo|Di|Mi|Do|Fr|Sa) \d\d\.\d\d\.\d\d)")));
    // Placed as on a monitor: 10 pixels or more from the top and left edges, 11 from the
    // others, where the label fits.
    for (const forms::TLabel* label : {PreviewForm->Label1, PreviewForm->Label2}) {
      const TRect& box = label->BoundsRect();
      if (box.Width + 21 <= c.Width) {
        EXPECT_GE(box.Left, 10);
        EXPECT_LE(box.Right(), c.Width - 11);
      }
      if (box.Height + 21 <= c.Height) {
        EXPECT_GE(box.Top, 10);
        EXPECT_LE(box.Bottom(), c.Height - 11);
      }
    }
  });
  // Nothing the user does at the desk ends it.
  run.At(2000, [&] {
    const forms::WindowId window = run.Platform().Windows().begin()->first;
    run.Platform().UserMove(window, 1, 1);
    run.Platform().UserMove(window, c.Width - 1, c.Height - 1);
    run.Platform().UserPress(window, 5, 5);
    run.Platform().UserRelease(window, 5, 5);
  });
  run.Key(2100, "A");
  run.Key(2200, "Escape");
  EXPECT_EQ(run.Run(5000, runPreview), std::nullopt);
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(
    program, Preview,
    testing::Values(PreviewCase{"DialogPreviewOf1280", {0, 0, 1280, 1024}, 152, 112, 16},
                    PreviewCase{"DialogPreviewOf1920", {0, 0, 1920, 1080}, 152, 112, 11},
                    PreviewCase{"HostAsLargeAsTheMonitor", {0, 0, 1024, 768}, 1024, 768, 133},
                    PreviewCase{"TinyHostKeepsLegibleLetters", {0, 0, 1280, 1024}, 40, 30, 6}),
    [](const auto& param) { return std::string(param.param.Name); });

// The texts follow the clock each second; every five minutes the labels move; when the
// system destroys the preview with its host, the program ends with 0.
TEST(program, PreviewTicksMovesAndEndsWithItsHost) {
  SimRun run({{0, 0, 1280, 1024}});
  std::string firstTime;
  TRect firstPlace;
  run.At(1000, [&] {
    firstTime = PreviewForm->Label1->Caption();
    firstPlace = PreviewForm->Label1->BoundsRect();
  });
  run.At(3000, [&] {
    EXPECT_NE(PreviewForm->Label1->Caption(), firstTime);
    EXPECT_EQ(PreviewForm->Label1->BoundsRect().Left, firstPlace.Left) << "no move before five minutes";
  });
  bool moved = false;
  run.At(301'000, [&] {
    const TRect& now = PreviewForm->Label1->BoundsRect();
    moved = now.Left != firstPlace.Left || now.Top != firstPlace.Top;
  });
  run.At(302'000, [&] { run.Platform().ParentDestroyed(run.Platform().Windows().begin()->first); });
  const auto code = run.Run(400'000, [](forms::Platform& platform) { return RunPreview(platform, kHost, 152, 112); });
  EXPECT_EQ(code, 0);
  EXPECT_LT(run.EndedAt(), 302'100);
  EXPECT_TRUE(moved);
}

}  // namespace
