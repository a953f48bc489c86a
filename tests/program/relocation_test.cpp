// Moving the clock: when Timer4 moves the time and date labels, where it may put them, how it
// keeps them apart, and what it does when a monitor is too small for that.
#include <gtest/gtest.h>

#include <forms/Forms.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <sstream>

#include "ProgramChecks.h"
#include "SimRun.h"
#include "Trace.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace velumo_test;
using forms::TLabel;
using forms::TRect;

namespace {

// After the fade-in, Timer4 fires every five minutes from the swap at 765.625.
double Relocation(int k) { return k == 0 ? 500 : Tick(49) + 300000.0 * k; }

// Where a label's top (or left) may lie on an extent: 10 from the start, 11 from the end; a
// label that does not fit goes to 10.
int Highest(int extent, int size) { return std::max(extent - size - 11, 10); }

// The date top the program falls back to when the labels cannot be parted: as far from the
// time label as the monitor allows.
int FarthestDateTop(int monitorHeight, const TLabel& time, const TLabel& date) {
  const int low = Highest(monitorHeight, date.Height());
  return std::abs(low - time.Top()) > std::abs(10 - time.Top()) ? low : 10;
}

bool Apart(const TLabel& time, const TLabel& date) {
  return std::abs(time.Top() - date.Top()) >= time.Height() + date.Height() / 2.0;
}

// Both labels inside the monitor with their margins, and parted (or, when parting is
// impossible, the date as far from the time as it can be). Returns a description of what is
// wrong, empty when all is well.
std::string Misplaced(const TRect& monitor, const TLabel& time, const TLabel& date, bool separable) {
  std::ostringstream out;
  for (const TLabel* label : {&time, &date}) {
    if (label->Left() < 10 || label->Left() > Highest(monitor.Width, label->Width()) || label->Top() < 10 ||
        label->Top() > Highest(monitor.Height, label->Height())) {
      out << label->Name() << " outside at " << label->Left() << "," << label->Top() << " ";
    }
  }
  if (separable ? !Apart(time, date) : date.Top() != FarthestDateTop(monitor.Height, time, date)) {
    out << "tops " << time.Top() << " and " << date.Top() << " ";
  }
  return out.str();
}

struct PlaceCase {
  const char* Name;
  std::vector<TRect> Monitors;
  int TextHeight;  // the desk's default text height; 13 is 96 dpi
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.Name; }

class LongRun : public testing::TestWithParam<PlaceCase> {};

// Two hours with the wall clock nudged between relocations, so that Timer4 finds a different
// second each time: after every relocation, and every ten seconds in between, the labels lie
// inside their monitors and apart.
TEST_P(LongRun, KeepsTheLabelsInsideAndApart) {
  const PlaceCase& c = GetParam();
  SimRun run(c.Monitors);
  run.Desk().TextHeight = c.TextHeight;
  constexpr double kRun = 2 * 3600 * 1000;
  int failures = 0, checks = 0;
  auto check = [&] {
    ++checks;
    if (failures > 5) return;
    std::string wrong = Misplaced(c.Monitors[0], *Form1->Label1, *Form1->Label2, true);
    if (c.Monitors.size() > 1) wrong += Misplaced(c.Monitors[1], *Form2->Label3, *Form2->Label4, true);
    if (!wrong.empty()) {
      ++failures;
      ADD_FAILURE() << "at " << run.Desk().Now() / 1000.0 << " ms: " << wrong;
    }
  };
  for (int k = 0; Relocation(k) < kRun; ++k) {
    run.At(Relocation(k) + 1, check);
    run.At(Relocation(k) + 150000, [&run, k] { run.Desk().JumpClock(Us(1000.0 * (7 * k % 60) + 333)); });
  }
  for (double at = 1000; at < kRun; at += 10000) run.At(at, check);
  EXPECT_EQ(run.Run(kRun), std::nullopt);
  EXPECT_GT(checks, 700);
}

INSTANTIATE_TEST_SUITE_P(program, LongRun,
    testing::Values(PlaceCase{"Xga", {{0, 0, 1024, 768}}, 13}, PlaceCase{"FullHd", {{0, 0, 1920, 1080}}, 13},
                    PlaceCase{"Vga", {{0, 0, 640, 480}}, 13},  // the date is wider than the monitor
                    PlaceCase{"Portrait", {{0, 0, 768, 1366}}, 13},
                    PlaceCase{"TwoMonitors", {{0, 0, 1280, 1024}, {-1024, 300, 1024, 600}}, 13},
                    PlaceCase{"LargeFonts", {{0, 0, 1920, 1080}}, 20}),
    ByName());

// The documented generator (state 0 at the start, never seeded), to work out the exact
// places the labels must take.
class Generator {
 public:
  void Real() { Next(); }
  int Draw(int bound) {
    Next();
    return bound <= 0 ? 0 : static_cast<int>((std::uint64_t{state_} * static_cast<std::uint32_t>(bound)) >> 32);
  }

 private:
  void Next() { state_ = state_ * 134775813u + 1u; }
  std::uint32_t state_ = 0;
};

struct Places {
  int TimeLeft, TimeTop, DateLeft, DateTop;
  bool operator==(const Places&) const = default;
};

void PrintTo(const Places& p, std::ostream* os) {
  *os << "time " << p.TimeLeft << "," << p.TimeTop << " date " << p.DateLeft << "," << p.DateTop;
}

// Top of the time label, top of the date label, left of each, then both tops again until
// they are parted.
Places Expected(Generator& g, const TRect& monitor, int timeWidth, int dateWidth) {
  auto place = [&](int extent, int size) { return g.Draw(extent - size - 20) + 10; };
  Places p{};
  p.TimeTop = place(monitor.Height, 160);
  p.DateTop = place(monitor.Height, 160);
  p.TimeLeft = place(monitor.Width, timeWidth);
  p.DateLeft = place(monitor.Width, dateWidth);
  while (std::abs(p.TimeTop - p.DateTop) < 240) {
    p.TimeTop = place(monitor.Height, 160);
    p.DateTop = place(monitor.Height, 160);
  }
  return p;
}

// Each relocation first stirs the generator with (second + 1) draws, then places Form1's
// labels on monitor 0 and Form2's on monitor 1, in that order, from one sequence.
TEST(program, RelocationFollowsTheGeneratorExactly) {
  const std::vector<TRect> monitors = {{0, 0, 1024, 768}, {1024, 0, 1280, 1024}};
  SimRun run(monitors);
  std::vector<Places> form1, form2;
  auto look = [&] {
    form1.push_back({Form1->Label1->Left(), Form1->Label1->Top(), Form1->Label2->Left(), Form1->Label2->Top()});
    form2.push_back({Form2->Label3->Left(), Form2->Label3->Top(), Form2->Label4->Left(), Form2->Label4->Top()});
  };
  run.At(501, look);
  run.At(200000, [&] { run.Desk().JumpClock(Us(23000)); });  // the next relocation finds second 30
  run.At(Relocation(1) + 1, look);
  EXPECT_EQ(run.Run(Relocation(1) + 2), std::nullopt);

  Generator g;
  std::vector<Places> expected1, expected2;
  for (const int second : {7, 30}) {
    for (int i = 0; i <= second; ++i) g.Real();
    expected1.push_back(Expected(g, monitors[0], 600, 804));
    expected2.push_back(Expected(g, monitors[1], 600, 804));
  }
  EXPECT_EQ(form1, expected1);
  EXPECT_EQ(form2, expected2);
}

// Timer4 moves the labels at 500 while they are still hidden, then not until five minutes
// after the swap and every five minutes from then on; its interval stays at 300000.
TEST(program, RelocationAt500ThenEveryFiveMinutesAfterTheSwap) {
  const auto lines = RunTrace({"--monitors", "1024x768+0+0,1024x768+1024+0", "--run", "700000"});
  for (const auto& [form, labels] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"Form1", {"Label1", "Label2"}}, {"Form2", {"Label3", "Label4"}}}) {
    for (const std::string& name : labels) {
      std::set<double> moves;
      std::string last;
      for (const TraceLine& line : Select(lines, "label", "form", form)) {
        if (line.Get("label") != name) continue;
        const std::string place = line.Get("left") + "," + line.Get("top");
        if (!last.empty() && place != last) {
          moves.insert(line.T);
          if (line.T == 500) {
            EXPECT_EQ(line.Get("visible"), "false") << form << "." << name;
          }
        }
        last = place;
      }
      EXPECT_EQ(moves, (std::set<double>{500, Relocation(1), Relocation(2)})) << form << "." << name;
    }
  }
  std::vector<std::string> timer4;
  for (const TraceLine& line : Select(lines, "timer", "timer", "Timer4")) {
    std::ostringstream text;
    text << line.T << " " << line.Get("interval") << " " << line.Get("enabled");
    timer4.push_back(text.str());
  }
  EXPECT_EQ(timer4, (std::vector<std::string>{"0 500 true", "765.625 300000 true"}));
}

// The same monitors, start time and input give the same places; starting one second later
// stirs the generator once more and gives others.
TEST(program, RelocationDependsOnlyOnItsInputs) {
  const std::vector<std::string> args = {"--monitors", "1024x768+0+0,1280x1024+1024+0", "--at", "400000:jump-clock 17",
                                         "--run", "700000"};
  const auto first = RunTrace(args);
  EXPECT_EQ(Fields(RunTrace(args)), Fields(first));

  auto placesAt500 = [](const std::vector<TraceLine>& lines) {
    std::string out;
    for (const TraceLine& line : Select(lines, "label")) {
      if (line.T == 500) out = line.Get("label") + " " + line.Get("left") + "," + line.Get("top") + " " + out;
    }
    return out;
  };
  auto later = args;
  later.insert(later.end(), {"--start", "2009-01-05 09:03:08.000"});
  EXPECT_NE(placesAt500(RunTrace(later)), placesAt500(first));
}

// The monitor's size is read afresh at every relocation: after monitor 0 has become shorter,
// the labels go inside its new extent, while the window stays where it was laid out.
TEST(program, RelocationReadsTheMonitorAfresh) {
  SimRun run;
  const TRect shorter{0, 0, 1024, 500};
  run.At(1000, [&] { run.Desk().SetMonitor(0, shorter); });
  int checks = 0;
  for (int k = 1; k <= 4; ++k) {
    run.At(Relocation(k) + 1, [&] {
      ++checks;
      EXPECT_EQ(Misplaced(shorter, *Form1->Label1, *Form1->Label2, true), "");
      EXPECT_EQ(Form1->BoundsRect(), (TRect{0, 0, 1024, 768}));
    });
  }
  EXPECT_EQ(run.Run(Relocation(4) + 2), std::nullopt);
  EXPECT_EQ(checks, 4);
}

class Narrow : public testing::TestWithParam<DeskCase> {};

// A label that is not narrower than its monitor less 20 (in every case here the date, and the
// time as well) goes to left 10, there and on every
// later relocation; the other rules still hold.
TEST_P(Narrow, PutsALabelThatDoesNotFitAtTen) {
  const DeskCase& c = GetParam();
  SimRun run(c.Monitors);
  int checks = 0;
  auto check = [&] {
    ++checks;
    const TRect& last = c.Monitors.back();
    const TLabel& time = c.Monitors.size() > 1 ? *Form2->Label3 : *Form1->Label1;
    const TLabel& date = c.Monitors.size() > 1 ? *Form2->Label4 : *Form1->Label2;
    EXPECT_EQ(time.Left(), 10);
    EXPECT_EQ(date.Left(), 10);
    EXPECT_EQ(Misplaced(last, time, date, true), "");
    if (c.Monitors.size() > 1) {
      EXPECT_EQ(Misplaced(c.Monitors[0], *Form1->Label1, *Form1->Label2, true), "");
    }
  };
  for (int k = 0; k < 4; ++k) run.At(Relocation(k) + 1, check);
  EXPECT_EQ(run.Run(Relocation(3) + 2), std::nullopt);
  EXPECT_EQ(checks, 4);
}

INSTANTIATE_TEST_SUITE_P(program, Narrow,
                         testing::Values(DeskCase{"NarrowerThanBoth", {{0, 0, 500, 768}}},
                                         DeskCase{"TimeBoundExactlyZero", {{0, 0, 620, 768}}},
                                         DeskCase{"NarrowSecondMonitor", {{0, 0, 1024, 768}, {1024, 0, 500, 768}}}),
                         ByName());

class Short : public testing::TestWithParam<DeskCase> {};

// A monitor too short to part the labels (with 160-pixel labels, below 421 pixels) does not
// stop the program: the date goes as far from the time as the monitor allows, and the
// program runs on through the following relocations.
TEST_P(Short, PutsTheDateAsFarAsItCan) {
  const DeskCase& c = GetParam();
  SimRun run(c.Monitors);
  int checks = 0;
  auto check = [&] {
    ++checks;
    const TRect& last = c.Monitors.back();
    const bool two = c.Monitors.size() > 1;
    const TLabel& time = two ? *Form2->Label3 : *Form1->Label1;
    const TLabel& date = two ? *Form2->Label4 : *Form1->Label2;
    EXPECT_EQ(Misplaced(last, time, date, false), "");
    if (two) {
      EXPECT_EQ(Misplaced(c.Monitors[0], *Form1->Label1, *Form1->Label2, true), "");
    }
  };
  for (int k = 0; k < 4; ++k) run.At(Relocation(k) + 1, check);
  EXPECT_EQ(run.Run(Relocation(3) + 2), std::nullopt);
  EXPECT_EQ(checks, 4);
}

INSTANTIATE_TEST_SUITE_P(program, Short,
                         testing::Values(DeskCase{"FourHundred", {{0, 0, 1024, 400}}},
                                         DeskCase{"OnePixelShort", {{0, 0, 1024, 420}}},
                                         DeskCase{"BoundExactlyZero", {{0, 0, 1024, 180}}},
                                         DeskCase{"LowerThanALabel", {{0, 0, 1024, 100}}},
                                         DeskCase{"ShortSecondMonitor", {{0, 0, 1024, 768}, {1024, 0, 1024, 400}}}),
                         ByName());

}  // namespace
