// Waking the display: mouse movement beyond the dead zone and keys start the fade-out, a
// click ends at once. Each window keeps its own mouse reference, in its client coordinates.
#include <gtest/gtest.h>

#include <forms/Forms.h>

#include "ProgramChecks.h"
#include "ProgramForms.h"
#include "SimRun.h"
#include "Trace.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace velumo_test;
using forms::TRect;
using velumo_sim::WindowOf;

namespace {

const std::vector<TRect> kOne = {{0, 0, 1024, 768}};
const std::vector<TRect> kTwo = {{0, 0, 1024, 768}, {1024, 0, 1024, 768}};

struct Point {
  int Form;
  int X, Y;  // client coordinates of that form
};

struct MouseCase {
  const char* Name;
  std::vector<TRect> Monitors;
  std::vector<Point> Moves;
  bool FadesOut;
};
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.Name; }

class MouseTest : public testing::TestWithParam<MouseCase> {};

// Moves during the fade-in, when only the brand labels are up (Form1's at 0,284 1024x200):
// whether the last one has started the fade-out.
TEST_P(MouseTest, StartsTheFadeOutBeyondTwentyPixels) {
  const MouseCase& c = GetParam();
  SimRun run(c.Monitors);
  run.At(199, [] {
    ASSERT_EQ(Form1->Label3->BoundsRect(), (TRect{0, 284, 1024, 200}));
    ASSERT_FALSE(Form1->Label1->Visible());
    ASSERT_FALSE(Form1->Label2->Visible());
  });
  std::vector<bool> enabled;
  double at = 200;
  for (const Point& p : c.Moves) {
    run.Move(at, p.Form, p.X, p.Y);
    run.At(at, [&] { enabled.push_back(Form1->Timer3blenderaus->Enabled()); });
    at += 1;
  }
  const auto code = run.Run(2000);
  ASSERT_EQ(enabled.size(), c.Moves.size());
  // Nothing before the last move may have started it.
  for (std::size_t i = 0; i + 1 < enabled.size(); ++i) EXPECT_FALSE(enabled[i]) << "after move " << i;
  EXPECT_EQ(enabled.back(), c.FadesOut);
  EXPECT_EQ(code, c.FadesOut ? std::optional<int>(0) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(program, MouseTest,
    testing::Values(
        MouseCase{"FirstMoveOnlySetsTheReference", kOne, {{1, 900, 100}}, false},
        MouseCase{"TwentyOnBothAxes", kOne, {{1, 100, 100}, {1, 120, 120}}, false},
        MouseCase{"MinusTwentyOnBothAxes", kOne, {{1, 100, 100}, {1, 80, 80}}, false},
        MouseCase{"TwentyOneRight", kOne, {{1, 100, 100}, {1, 121, 100}}, true},
        MouseCase{"TwentyOneLeft", kOne, {{1, 100, 100}, {1, 79, 100}}, true},
        MouseCase{"TwentyOneDown", kOne, {{1, 100, 100}, {1, 100, 121}}, true},
        MouseCase{"TwentyOneUp", kOne, {{1, 100, 100}, {1, 100, 79}}, true},
        MouseCase{"TheReferenceNeverMoves", kOne, {{1, 100, 100}, {1, 110, 110}, {1, 120, 120}, {1, 121, 100}}, true},
        MouseCase{"FirstAtOriginLeavesItUnset", kOne, {{1, 0, 0}, {1, 100, 100}}, false},
        MouseCase{"TheMoveAfterOriginSetsIt", kOne, {{1, 0, 0}, {1, 100, 100}, {1, 121, 100}}, true},
        MouseCase{"OriginLaterIsAMove", kOne, {{1, 100, 100}, {1, 0, 0}}, true},
        // Only both coordinates zero mean "no reference": a point on the window's edge is one.
        MouseCase{"ReferenceOnTheLeftEdge", kOne, {{1, 0, 100}, {1, 100, 100}}, true},
        MouseCase{"ReferenceOnTheTopEdge", kOne, {{1, 100, 0}, {1, 100, 100}}, true},
        // Over the brand label, label point (5, 5) is window point (5, 289).
        MouseCase{"WindowThenLabelWithin", kOne, {{1, 5, 269}, {1, 5, 289}}, false},
        MouseCase{"LabelThenWindowWithin", kOne, {{1, 5, 289}, {1, 5, 269}}, false},
        MouseCase{"LabelThenWindowBeyond", kOne, {{1, 5, 289}, {1, 5, 268}}, true},
        MouseCase{"LabelThenLabelBeyond", kOne, {{1, 5, 289}, {1, 26, 309}}, true},
        // Each window has its own reference.
        MouseCase{"FirstOnEachWindowOnlySetsIt", kTwo, {{1, 100, 100}, {2, 600, 500}, {1, 120, 120}, {2, 580, 480}}, false},
        MouseCase{"BeyondOnTheSecondWindow", kTwo, {{1, 100, 100}, {2, 600, 500}, {2, 621, 500}}, true},
        MouseCase{"BeyondOnTheFirstAfterTheSecond", kTwo, {{2, 600, 500}, {1, 900, 700}, {1, 921, 700}}, true},
        MouseCase{"OverTheSecondBrandLabel", kTwo, {{2, 5, 269}, {2, 25, 289}, {2, 5, 290}}, true}),
    ByName());

struct LabelRef {
  const char* Name;
  int Form;
  forms::TLabel* (*Get)();
};
void PrintTo(const LabelRef& c, std::ostream* os) { *os << c.Name; }

class ClockLabelMouse : public testing::TestWithParam<LabelRef> {};

// Once the clock shows, a move over a time or date label counts in window coordinates, the
// label's left and top added: from a bare point just left of the label, 20 pixels onto it
// is nothing, 21 is the fade-out.
TEST_P(ClockLabelMouse, CountsInWindowCoordinates) {
  const LabelRef& c = GetParam();
  SimRun run(kTwo);
  std::vector<bool> enabled;
  run.At(1000, [&] {
    const forms::TLabel& label = *c.Get();
    ASSERT_TRUE(label.Visible());
    const int left = label.Left(), top = label.Top();
    ASSERT_GT(left, 0);
    auto move = [&](int x, int y) {
      run.Platform().UserMove(WindowOf(c.Form), x, y);
      enabled.push_back(Form1->Timer3blenderaus->Enabled());
    };
    move(left - 1, top + 5);   // the bare window
    move(left + 19, top + 25);  // on the label
    move(left + 20, top + 5);
  });
  EXPECT_EQ(run.Run(2000), 0);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true}));
}

INSTANTIATE_TEST_SUITE_P(program, ClockLabelMouse,
                         testing::Values(LabelRef{"Form1Time", 1, [] { return Form1->Label1; }},
                                         LabelRef{"Form1Date", 1, [] { return Form1->Label2; }},
                                         LabelRef{"Form2Time", 2, [] { return Form2->Label3; }},
                                         LabelRef{"Form2Date", 2, [] { return Form2->Label4; }}),
                         ByName());

struct KeyCase {
  const char* Name;
  const char* Key;
  bool TwoMonitors;
  bool FadesOut;
  bool Box;  // Form1's key press shows the "FormKeyPress" box
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class Keys : public testing::TestWithParam<KeyCase> {};

// A key at 1000, once the clock shows. Keys go to Form1 also with two monitors; one that
// types a character shows the box. The fade-out runs under the box, and the box closes by
// itself when the program ends beneath it.
TEST_P(Keys, StartTheFadeOutOrNot) {
  const KeyCase& c = GetParam();
  std::vector<std::string> args = {"--at", std::string("1000:key ") + c.Key, "--run", "3000"};
  if (c.TwoMonitors) args.insert(args.end(), {"--monitors", "1024x768+0+0,1024x768+1024+0"});
  const auto lines = RunTrace(args);

  const auto boxes = Select(lines, "messagebox");
  ASSERT_EQ(boxes.size(), c.Box ? 1u : 0u);
  if (!c.FadesOut) {
    EXPECT_TRUE(Form1AlphaAfter(lines, 1000).empty());
    EXPECT_EQ(Select(lines, "timer", "timer", "Timer3blenderaus").size(), 1u);  // its design line only
    EXPECT_TRUE(lines.back().Is("end-of-run"));
    return;
  }
  EXPECT_EQ(Form1AlphaAfter(lines, 1000),
            (std::vector<std::pair<double, long long>>{{1015.625, 190}, {1031.25, 140}, {1046.875, 90}, {1062.5, 40}}));
  EXPECT_EQ(FirstTime(lines, "close", "form", "Form1"), 1078.125);
  EXPECT_TRUE(lines.back().Is("exit", "code", "0"));
  EXPECT_EQ(lines.back().T, 1078.125);
  if (!c.Box) return;

  EXPECT_EQ(boxes[0].T, 1000);
  EXPECT_EQ(boxes[0].Get("text"), "FormKeyPress");
  EXPECT_EQ(boxes[0].Get("caption"), "Velumo");
  std::vector<std::string> order;
  for (const TraceLine& line : lines) {
    if (line.T < 1000) continue;
    if (line.Is("alpha", "form", "Form1") || line.Is("close", "form", "Form1") || line.Is("messagebox") ||
        line.Is("messagebox-closed") || line.Is("exit")) {
      order.push_back(line.Ev);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"messagebox", "alpha", "alpha", "alpha", "alpha", "close",
                                             "messagebox-closed", "exit"}));
}

INSTANTIATE_TEST_SUITE_P(program, Keys,
                         testing::Values(KeyCase{"Shift", "Shift", false, true, false},
                                         KeyCase{"Letter", "a", false, true, true},
                                         KeyCase{"LetterWithTwoMonitors", "a", true, true, true},
                                         KeyCase{"CtrlLetter", "Ctrl+a", false, true, true},
                                         KeyCase{"Digit", "5", false, true, true},
                                         // Keys that also close the box: the one that opened it does not.
                                         KeyCase{"Return", "Return", false, true, true},
                                         KeyCase{"Space", "Space", false, true, true},
                                         KeyCase{"ArrowKey", "Left", false, true, false},
                                         KeyCase{"Tab", "Tab", false, false, false},
                                         KeyCase{"ShiftTab", "Shift+Tab", false, false, false},
                                         KeyCase{"TabWithTwoMonitors", "Tab", true, false, false},
                                         KeyCase{"CtrlTab", "Ctrl+Tab", false, true, false},
                                         KeyCase{"Alt", "Alt", false, true, false},
                                         KeyCase{"AltLetter", "Alt+a", false, true, false},
                                         KeyCase{"F10", "F10", false, true, false}),
                         ByName());

// The box is captioned with the application's title, taken from the executable's name. While
// it is up the display takes no input, so a click does not cut the fade-out short; the box is
// gone once the program has ended.
TEST(program, MessageBoxTitledAfterTheExecutableAndUpWhileTheFadeOutRuns) {
  SimRun run;
  run.Desk().ExecutablePath = "D:\\Werkzeuge\\Uhr.exe";
  std::optional<forms::sim::SimMessageBox> box;
  int alphaUnderBox = -1;
  run.Key(1000, "a");
  run.At(1001, [&] { box = run.Platform().MessageBoxUp(); });
  run.Click(1040, 1, 5, 5);
  run.At(1050, [&] {
    alphaUnderBox = Form1->AlphaBlendValue();
    EXPECT_TRUE(run.Platform().MessageBoxUp().has_value());
  });
  EXPECT_EQ(run.Run(3000), 0);
  EXPECT_EQ(run.EndedAt(), 1078.125);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->Text, "FormKeyPress");
  EXPECT_EQ(box->Caption, "Uhr");
  EXPECT_EQ(alphaUnderBox, 90);
  EXPECT_FALSE(run.Platform().MessageBoxUp().has_value());
}

// Should Form2 ever get the keyboard (the user activating it by other means), its key-down
// and its key press each start the fade-out, and its key press shows no box.
TEST(program, KeysOnForm2StartTheFadeOutWithoutABox) {
  for (const bool down : {true, false}) {
    for (const bool press : {true, false}) {
      if (!down && !press) continue;
      SimRun run(kTwo);
      bool boxShown = false;
      run.At(1000, [&] {
        run.Platform().UserActivate(Form2->Handle());
        if (down) run.Platform().UserKey({'A', {}, press ? std::optional<char>('a') : std::nullopt});
        if (!down) run.Platform().UserChar('a');
      });
      run.At(1050, [&] { boxShown = run.Platform().MessageBoxUp().has_value(); });
      EXPECT_EQ(run.Run(3000), 0) << down << press;
      EXPECT_FALSE(boxShown);
      EXPECT_EQ(run.EndedAt(), 1078.125) << down << press;
    }
  }
}

// Another program's window taking the keyboard for good (a desk that keeps no top-most promise)
// starts the fade-out as a key does, from either window, in the fade-in or the clock, and with
// the box up; the display ends as it would after a key at the same instant.
TEST(program, GivesWayWhenAnotherProgramKeepsTheKeyboard) {
  const struct {
    const char* Name;
    std::vector<TRect> Monitors;
    int Form;
    double At, EndsAt;
    bool BoxFirst;
  } cases[] = {
      {"Form1 in the clock", kOne, 1, 1000, 1078.125, false},
      {"Form2 in the clock", kTwo, 2, 1000, 1078.125, false},
      {"Form1 in the fade-in", kTwo, 1, 100, 125, false},
      {"Form1 under the box", kOne, 1, 1000, 1078.125, true},
  };
  for (const auto& c : cases) {
    SimRun run(c.Monitors);
    std::optional<bool> boxUp;
    run.At(c.At, [&] {
      if (c.BoxFirst) run.Platform().UserKey({'A', {}, 'a'});
    });
    run.At(c.At, [&] {
      run.Platform().Displace(WindowOf(c.Form));
      EXPECT_TRUE(Form1->Timer3blenderaus->Enabled()) << c.Name;
    });
    run.At(c.At + 5, [&] { boxUp = run.Platform().MessageBoxUp().has_value(); });
    EXPECT_EQ(run.Run(3000), 0) << c.Name;
    EXPECT_EQ(run.EndedAt(), c.EndsAt) << c.Name;
    EXPECT_EQ(boxUp, c.BoxFirst) << c.Name;
  }
}

enum class Target { Window, Time, Date, Brand };

struct ClickCase {
  const char* Name;
  std::vector<TRect> Monitors;
  double At;
  int Form;
  Target On;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.Name; }

class Click : public testing::TestWithParam<ClickCase> {};

forms::TControl* ControlOf(int form, Target on) {
  if (form == 1) {
    switch (on) {
      case Target::Window: return Form1;
      case Target::Time: return Form1->Label1;
      case Target::Date: return Form1->Label2;
      case Target::Brand: return Form1->Label3;
    }
  }
  switch (on) {
    case Target::Window: return Form2;
    case Target::Time: return Form2->Label3;
    case Target::Date: return Form2->Label4;
    case Target::Brand: return Form2->Label1;
  }
  return nullptr;
}

// A click on a window or on any of its labels ends the program there and then, without a
// fade-out, with exit code 0.
TEST_P(Click, EndsAtOnce) {
  const ClickCase& c = GetParam();
  SimRun run(c.Monitors);
  run.At(c.At, [&] {
    const forms::TControl* control = ControlOf(c.Form, c.On);
    ASSERT_TRUE(control->Visible());
    int x = 5, y = 5;  // the labels keep 10 pixels from the window's edges
    if (c.On != Target::Window) {
      x = control->Left() + control->Width() / 2;
      y = control->Top() + control->Height() / 2;
    }
    run.Platform().UserPress(WindowOf(c.Form), x, y);
    run.Platform().UserRelease(WindowOf(c.Form), x, y);
  });
  EXPECT_EQ(run.Run(3000), 0);
  EXPECT_EQ(run.EndedAt(), c.At);
}

INSTANTIATE_TEST_SUITE_P(program, Click,
                         testing::Values(ClickCase{"Form1WindowFadingIn", kOne, 300, 1, Target::Window},
                                         ClickCase{"Form1Brand", kOne, 300, 1, Target::Brand},
                                         ClickCase{"Form1Window", kOne, 1000, 1, Target::Window},
                                         ClickCase{"Form1Time", kOne, 1000, 1, Target::Time},
                                         ClickCase{"Form1Date", kOne, 1000, 1, Target::Date},
                                         ClickCase{"Form1TimeWithTwoMonitors", kTwo, 1000, 1, Target::Time},
                                         ClickCase{"Form2Brand", kTwo, 300, 2, Target::Brand},
                                         ClickCase{"Form2Window", kTwo, 1000, 2, Target::Window},
                                         ClickCase{"Form2Time", kTwo, 1000, 2, Target::Time},
                                         ClickCase{"Form2Date", kTwo, 1000, 2, Target::Date}),
                         ByName());

}  // namespace
