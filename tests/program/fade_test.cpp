// The fade-in with its swap from brand text to clock, and the fade-out that ends the program.
// A 5 ms timer fires on every system tick (15.625 ms), its first tick the first one at least
// 10 ms after it was enabled; on a tick where both fade timers fire, the fade-in (created
// first) steps before the fade-out.
#include <gtest/gtest.h>

#include <forms/Forms.h>

#include <set>

#include "ProgramChecks.h"
#include "SimRun.h"
#include "Trace.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace velumo_test;

namespace {

using AlphaSteps = std::vector<std::pair<double, long long>>;

const std::vector<std::string> kTwoMonitors = {"--monitors", "1024x768+0+0,800x600+1024+0"};

std::vector<std::string> With(std::vector<std::string> args, std::initializer_list<std::string> more) {
  args.insert(args.end(), more);
  return args;
}

// Both windows climb 5, 10 … 240 over the first 48 ticks; the 49th tick sets Timer4 to five
// minutes, stops the fade-in and swaps the brand text for the clock on both windows.
TEST(program, FadeInClimbsToTwoFortyThenSwapsOnTheFortyNinthTick) {
  const auto lines = RunTrace(With(kTwoMonitors, {"--run", "1500"}));
  AlphaSteps expected;
  for (int k = 1; k <= 48; ++k) expected.emplace_back(Tick(k), 5 * k);
  for (const std::string form : {"Form1", "Form2"}) {
    AlphaSteps seen;
    for (const TraceLine& line : Select(lines, "alpha", "form", form)) seen.emplace_back(line.T, line.Int("value"));
    EXPECT_EQ(seen, expected) << form;
  }

  // The swap tick, line by line.
  std::vector<std::string> swap;
  for (const TraceLine& line : Where(lines, [](const TraceLine& l) { return l.T == Tick(49); })) {
    if (line.Is("timer")) {
      swap.push_back(line.Get("timer") + " " + line.Get("interval") + " " + line.Get("enabled"));
    } else if (line.Is("label")) {
      swap.push_back(line.Get("form") + "." + line.Get("label") + " " + line.Get("visible"));
    } else {
      swap.push_back(line.Ev);
    }
  }
  EXPECT_EQ(swap, (std::vector<std::string>{"Timer4 300000 true", "Timer2blender 5 false", "Form1.Label1 true",
                                            "Form1.Label2 true", "Form1.Label3 false", "Form2.Label3 true",
                                            "Form2.Label4 true", "Form2.Label1 false"}));

  // Before it the clock labels were hidden and the brand labels shown.
  for (const TraceLine& line : Select(lines, "label")) {
    if (line.T >= Tick(49)) break;
    const bool brand = line.Get("form") == "Form1" ? line.Get("label") == "Label3" : line.Get("label") == "Label1";
    EXPECT_EQ(line.Get("visible"), brand ? "true" : "false") << line.T << " " << line.Get("label");
  }
}

// What the user sees: the windows are transparent before the first tick, never opaque, and
// their native opacity follows the steps.
TEST(program, FadeInNativeOpacityFollowsTheSteps) {
  SimRun run({{0, 0, 1024, 768}, {1024, 0, 800, 600}});
  std::vector<int> form1, form2;
  for (const double at : {0.5, 400.0, 1000.0}) {
    run.At(at, [&] {
      form1.push_back(run.Platform().Windows().at(Form1->Handle()).Params.Alpha);
      form2.push_back(run.Platform().Windows().at(Form2->Handle()).Params.Alpha);
    });
  }
  EXPECT_EQ(run.Run(1100), std::nullopt);
  EXPECT_EQ(form1, (std::vector<int>{0, 125, 240}));
  EXPECT_EQ(form2, form1);
}

// From the full 240 the fade-out goes 190, 140, 90, 40 on both windows and closes Form1, then
// Form2, in its fifth tick; the pointer turns into the arrow on every window and label in the
// first.
TEST(program, FadeOutFromFullOpacityEndsInTheFifthTick) {
  const auto lines = RunTrace(With(kTwoMonitors, {"--at", "1000:key Shift", "--run", "3000"}));
  const AlphaSteps expected = {{1015.625, 190}, {1031.25, 140}, {1046.875, 90}, {1062.5, 40}};
  EXPECT_EQ(Form1AlphaAfter(lines, 1000), expected);
  AlphaSteps form2;
  for (const TraceLine& line : Select(lines, "alpha", "form", "Form2")) {
    if (line.T > 1000) form2.emplace_back(line.T, line.Int("value"));
  }
  EXPECT_EQ(form2, expected);

  const auto closes = Select(lines, "close");
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[0].Get("form"), "Form1");
  EXPECT_EQ(closes[1].Get("form"), "Form2");
  EXPECT_EQ(closes[0].T, 1078.125);
  EXPECT_EQ(closes[1].T, 1078.125);
  EXPECT_TRUE(lines.back().Is("exit", "code", "0"));
  EXPECT_EQ(lines.back().T, 1078.125);

  std::vector<std::string> arrows;
  for (const TraceLine& line : Select(lines, "cursor")) {
    if (line.T == 0) continue;  // the hidden pointer of the start
    EXPECT_EQ(line.T, 1015.625);
    EXPECT_EQ(line.Int("value"), forms::crArrow);
    arrows.push_back(line.Get("form") + "." + line.Get("control"));
  }
  EXPECT_EQ(arrows, (std::vector<std::string>{"Form1.Form1", "Form1.Label1", "Form1.Label2", "Form1.Label3",
                                              "Form2.Form2", "Form2.Label3", "Form2.Label4", "Form2.Label1"}));
}

struct EarlyFadeOut {
  const char* Name;
  double RequestAt;         // key press time
  AlphaSteps Steps;         // Form1's opacity from then on
  double ClosedAt;
  bool Swapped;             // the clock was shown
  std::set<double> Moves;   // when Form1's time label was relocated
};
void PrintTo(const EarlyFadeOut& c, std::ostream* os) { *os << c.Name; }

class FadeOutEarly : public testing::TestWithParam<EarlyFadeOut> {};

// The first fade-out tick finds the opacity the fade-in has just set in the same tick: at 50
// or less it closes at once, above 50 it takes 50 off first. Once begun, the fade-out stops
// the fade-in for good: the clock never appears and Timer4 keeps ticking every 500 ms.
TEST_P(FadeOutEarly, ClosesByTheOpacityItFinds) {
  const EarlyFadeOut& c = GetParam();
  const auto lines = RunTrace({"--at", std::to_string(static_cast<int>(c.RequestAt)) + ":key Shift", "--run", "2000"});
  EXPECT_EQ(Form1AlphaAfter(lines, c.RequestAt), c.Steps);
  EXPECT_EQ(FirstTime(lines, "close", "form", "Form1"), c.ClosedAt);
  EXPECT_TRUE(lines.back().Is("exit", "code", "0"));
  EXPECT_EQ(lines.back().T, c.ClosedAt);

  const auto clockShown = Where(lines, [](const TraceLine& l) {
    return l.Is("label", "form", "Form1") && l.Get("label") != "Label3" && l.Get("visible") == "true";
  });
  EXPECT_EQ(!clockShown.empty(), c.Swapped);
  const auto fiveMinutes = Where(lines, [](const TraceLine& l) { return l.Is("timer", "interval", "300000"); });
  EXPECT_EQ(!fiveMinutes.empty(), c.Swapped);
  if (!c.Swapped) {
    EXPECT_EQ(Where(lines, [](const TraceLine& l) { return l.Is("label", "visible", "false") && l.Get("label") == "Label3"; })
                  .size(),
              0u);
  }

  std::set<double> moves;
  long long top = 80;  // its design place
  for (const TraceLine& line : Select(lines, "label", "label", "Label1")) {
    if (line.Int("top") != top) moves.insert(line.T);
    top = line.Int("top");
  }
  EXPECT_EQ(moves, c.Moves);
}

INSTANTIATE_TEST_SUITE_P(program, FadeOutEarly,
    testing::Values(
        // Requested at 20, 2.5 ms after the step to 20: the next tick finds 25 and closes.
        EarlyFadeOut{"FindsTwentyFive", 65, {{78.125, 25}}, 78.125, false, {}},
        // Requested at 25: the next tick steps to 30 first, then closes.
        EarlyFadeOut{"RequestedAtTwentyFive", 80, {{93.75, 30}}, 93.75, false, {}},
        // Requested at 45: finds exactly 50 and closes.
        EarlyFadeOut{"FindsExactlyFifty", 145, {{156.25, 50}}, 156.25, false, {}},
        // Requested at 50: finds 55, goes to 5, closes in the next tick.
        EarlyFadeOut{"FindsFiftyFive", 160, {{171.875, 55}, {171.875, 5}}, 187.5, false, {}},
        // Requested just before Timer4's first tick: the hidden labels still move at 500.
        EarlyFadeOut{"BeforeTheFirstRelocation",
                     485,
                     {{500, 160}, {500, 110}, {515.625, 60}, {531.25, 10}},
                     546.875,
                     false,
                     {500}},
        // Requested at 235, exactly 10 ms before the last fade-in step: that step still comes,
        // the swap never does.
        EarlyFadeOut{"BeforeTheLastStep",
                     740,
                     {{750, 240}, {750, 190}, {765.625, 140}, {781.25, 90}, {796.875, 40}},
                     812.5,
                     false,
                     {500}},
        // Requested at 240, 10.625 ms before the swap tick: that tick swaps first, then fades.
        EarlyFadeOut{"AfterTheLastStepBeforeTheSwap",
                     755,
                     {{765.625, 190}, {781.25, 140}, {796.875, 90}, {812.5, 40}},
                     828.125,
                     true,
                     {500}}),
    ByName());

// Asking again while the fade-out runs, before its first tick or after, by key or by mouse,
// neither restarts its count nor changes a single line of the trace.
TEST(program, FadeOutRequestedAgainChangesNothing) {
  const auto once = RunTrace(With(kTwoMonitors, {"--at", "1000:key Shift", "--run", "2000"}));
  const auto again = RunTrace(With(kTwoMonitors, {"--at", "1000:key Shift", "--at", "1008:key Shift", "--at",
                                                  "1009:move 1 5 5", "--at", "1012:move 1 300 300", "--at",
                                                  "1020:key Alt", "--at", "1040:move 2 5 5", "--at",
                                                  "1041:move 2 400 400", "--run", "2000"}));
  EXPECT_EQ(Fields(again), Fields(once));
}

}  // namespace
