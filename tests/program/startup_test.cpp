// Start-up: which windows exist, where they lie, the hidden pointer, the order in which they
// are shown, which one is the main window, and the single-instance guard.
#include <gtest/gtest.h>

#include <forms/Forms.h>

#include <Velumo.h>

#include <algorithm>
#include <initializer_list>

#include "ProgramChecks.h"
#include "SimRun.h"
#include "Trace.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace velumo_test;
using forms::TRect;

namespace {

class Cover : public testing::TestWithParam<DeskCase> {};

// Form1 lies exactly on monitor 0 and Form2, when there is more than one monitor, on monitor
// 1; nothing else is covered. Each brand label spans its monitor and sits at height/2 - 100,
// and the pointer is hidden over every window and label.
TEST_P(Cover, WindowsLieExactlyOnMonitorsZeroAndOne) {
  const DeskCase& c = GetParam();
  SimRun run(c.Monitors);
  bool checked = false;
  run.At(1, [&] {
    checked = true;
    ASSERT_NE(Form1, nullptr);
    const auto& windows = run.Platform().Windows();
    ASSERT_EQ(windows.size(), std::min<std::size_t>(c.Monitors.size(), 2));
    auto covers = [&](const forms::TForm& form, const forms::TLabel& brand,
                      std::initializer_list<const forms::TLabel*> labels, const TRect& m) {
      const forms::sim::SimWindow& window = windows.at(form.Handle());
      EXPECT_EQ(form.BoundsRect(), m);
      EXPECT_EQ(window.Params.Bounds, m);
      EXPECT_TRUE(window.Visible);
      EXPECT_EQ(brand.BoundsRect(), (TRect{0, m.Height / 2 - 100, m.Width, 200}));
      EXPECT_EQ(window.Params.Cursor, forms::crNone);
      EXPECT_EQ(form.Cursor(), forms::crNone) << form.Name();
      for (const forms::TLabel* label : labels) EXPECT_EQ(label->Cursor(), forms::crNone) << label->Name();
    };

    covers(*Form1, *Form1->Label3, {Form1->Label1, Form1->Label2, Form1->Label3}, c.Monitors[0]);
    if (c.Monitors.size() == 1) {
      EXPECT_EQ(Form2, nullptr);
      return;
    }
    ASSERT_NE(Form2, nullptr);
    covers(*Form2, *Form2->Label1, {Form2->Label3, Form2->Label4, Form2->Label1}, c.Monitors[1]);
  });
  EXPECT_EQ(run.Run(100), std::nullopt);
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(program, Cover,
    testing::Values(DeskCase{"One", {{0, 0, 1024, 768}}},
                    DeskCase{"Two769High", {{0, 0, 1024, 769}, {1024, 0, 1280, 1024}}},
                    DeskCase{"ThreeOnlyTwoCovered", {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {3200, 0, 1024, 768}}},
                    DeskCase{"SecondLeftOfAndAbove", {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1023}}},
                    DeskCase{"FirstAtNegativeCoordinates", {{-800, -100, 800, 601}, {0, 0, 1024, 768}}}),
    ByName());

// The pointer stays hidden over the windows and their labels through the fade-in and the
// clock display, and turns into the arrow only with the first fade-out tick.
TEST(program, PointerHiddenUntilTheFirstFadeOutTick) {
  SimRun run({{0, 0, 1024, 768}, {1024, 0, 1024, 768}});
  std::vector<forms::TCursor> seen;
  auto look = [&] { seen.push_back(run.Platform().PointerShape()); };
  run.Move(300, 1, 512, 384);  // over the brand label
  run.At(300, look);
  run.Move(1000, 1, 512, 390);  // over the window or a clock label, within the dead zone
  run.At(1000, look);
  run.Move(1001, 2, 512, 384);  // first move on Form2: sets its reference only
  run.At(1001, look);
  // Far from Form2's reference, onto its bare window (the labels keep 10 px from the edges):
  // the fade-out begins, its first tick at 1015.625.
  run.Move(1002, 2, 5, 5);
  run.At(1015, look);
  run.At(1016, [&] {
    look();
    for (const forms::TControl* control :
         {static_cast<forms::TControl*>(Form1), static_cast<forms::TControl*>(Form1->Label1),
          static_cast<forms::TControl*>(Form1->Label2), static_cast<forms::TControl*>(Form1->Label3),
          static_cast<forms::TControl*>(Form2), static_cast<forms::TControl*>(Form2->Label3),
          static_cast<forms::TControl*>(Form2->Label4), static_cast<forms::TControl*>(Form2->Label1)}) {
      EXPECT_EQ(control->Cursor(), forms::crArrow) << control->Name();
    }
  });
  EXPECT_EQ(run.Run(2000), 0);
  EXPECT_EQ(seen, (std::vector<forms::TCursor>{forms::crNone, forms::crNone, forms::crNone, forms::crNone,
                                                forms::crArrow}));
}

// Form2 is created inside Form1's OnCreate, so it is shown, laid over its monitor and given
// the hidden pointer before Form1 is; Form1 comes last and takes the keyboard.
TEST(program, ShowOrderForm2IsLaidOutBeforeForm1) {
  const auto lines = RunTrace({"--monitors", "1024x768+0+0,800x600+1024+0", "--run", "10"});
  auto index = [&](const std::string& ev, const std::string& form, const std::string& extra = "",
                   const std::string& value = "") {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].Is(ev, "form", form) && (extra.empty() || lines[i].Get(extra) == value)) return i;
    }
    return lines.size();
  };
  const std::size_t form2Placed = index("form", "Form2", "height", "600");
  const std::size_t form1Placed = index("form", "Form1", "height", "768");
  const std::size_t form2Hidden = index("cursor", "Form2");
  const std::size_t form1Hidden = index("cursor", "Form1");
  ASSERT_LT(form1Placed, lines.size());
  ASSERT_LT(form1Hidden, lines.size());
  EXPECT_LT(form2Placed, form1Placed);
  EXPECT_LT(form2Hidden, form1Placed);
  EXPECT_LT(form2Hidden, form1Hidden);
  EXPECT_EQ(lines[form1Placed].T, 0);
}

class MainForm : public testing::TestWithParam<DeskCase> {};

// The first form whose creation completes is the main window: Form1 with one monitor, Form2
// (created inside Form1's OnCreate) with two. Closing the main window ends the program;
// closing the other one only hides it, and the program runs on.
TEST_P(MainForm, ClosingTheMainWindowEndsTheProgram) {
  const bool two = GetParam().Monitors.size() > 1;
  SimRun run(GetParam().Monitors);
  run.At(1, [&] {
    EXPECT_EQ(forms::Application->MainForm(), two ? static_cast<forms::TForm*>(Form2) : Form1);
    EXPECT_EQ(run.Platform().ActiveWindow(), Form1->Handle());
  });
  run.At(1000, [] { Form1->Close(); });
  if (two) {
    run.At(2100, [&] {
      EXPECT_FALSE(run.Platform().Windows().at(Form1->Handle()).Visible);
      EXPECT_TRUE(run.Platform().Windows().at(Form2->Handle()).Visible);
      // Its timers still run: the clock has moved on since Form1 was closed.
      EXPECT_EQ(Form2->Label3->Caption(), "09:03:09");
    });
    run.At(2200, [] { Form2->Close(); });
  }
  EXPECT_EQ(run.Run(3000), 0);
  EXPECT_EQ(run.EndedAt(), two ? 2200 : 1000);
}

INSTANTIATE_TEST_SUITE_P(program, MainForm,
                         testing::Values(DeskCase{"One", {{0, 0, 1024, 768}}},
                                         DeskCase{"Two", {{0, 0, 1024, 768}, {1024, 0, 1024, 768}}}),
                         ByName());

// The monitor list is taken once: a monitor plugged in later gets no window, and one that
// goes away leaves its window and the program running, through the next relocation too.
TEST(program, MonitorCountIsFixedAtStart) {
  {
    SimRun run;
    run.At(1000, [&] { run.Desk().SetMonitor(1, {1024, 0, 1024, 768}); });
    run.At(2000, [&] {
      EXPECT_EQ(Form2, nullptr);
      EXPECT_EQ(run.Platform().Windows().size(), 1u);
    });
    EXPECT_EQ(run.Run(301000), std::nullopt);
  }
  {
    SimRun run({{0, 0, 1024, 768}, {1024, 0, 1024, 768}});
    run.At(1000, [&] { run.Desk().RemoveMonitor(1); });
    run.At(300800, [&] {
      ASSERT_NE(Form2, nullptr);
      EXPECT_EQ(Form2->Label3->Caption(), Form1->Label1->Caption());
      EXPECT_EQ(Form2->Label3->Caption(), "09:08:07");
    });
    EXPECT_EQ(run.Run(301000), std::nullopt);
  }
}

// A second copy started while the first runs ends at once with exit code 0, before any window:
// its only lines are the monitor list and the exit. The first copy's trace is the same as
// without it, to the line, and it still refuses a later copy.
TEST(program, SecondCopyEndsAtOnceAndLeavesTheFirstUnchanged) {
  const std::vector<std::string> base = {"--monitors", "1024x768+0+0,1280x1024+1024+0", "--at", "2500:click 1 5 5",
                                         "--run", "4000"};
  std::vector<std::string> args = base;
  for (const char* at : {"100:second-copy", "1500:second-copy"}) {
    args.push_back("--at");
    args.push_back(at);
  }
  const auto lines = RunTrace(args);
  const auto alone = RunTrace(base);

  const auto second = Where(lines, [](const TraceLine& l) { return l.Copy == 2; });
  ASSERT_EQ(second.size(), 4u);
  for (std::size_t i = 0; i < 2; ++i) {
    const double at = i == 0 ? 100 : 1500;
    EXPECT_TRUE(second[2 * i].Is("monitors"));
    EXPECT_EQ(second[2 * i].T, at);
    EXPECT_EQ(second[2 * i].Get("list"), lines.front().Get("list"));
    EXPECT_TRUE(second[2 * i + 1].Is("exit", "code", "0"));
    EXPECT_EQ(second[2 * i + 1].T, at);
  }
  const auto first = Where(lines, [](const TraceLine& l) { return l.Copy == 1; });
  EXPECT_EQ(Fields(first), Fields(alone));
  EXPECT_TRUE(first.back().Is("exit", "code", "0"));
}

// The guard holds the name while the program runs and closes its handle at the end, so the
// program starts normally again afterwards.
TEST(program, SecondCopyStartsNormallyAfterTheFirstHasEnded) {
  forms::sim::Desk desk({{0, 0, 1024, 768}}, velumo_sim::DefaultStart());
  {
    forms::sim::SimPlatform first(desk, 1);
    bool held = false;
    first.At(Us(500), [&] { held = desk.ObjectExists("Velumo"); });
    first.At(Us(1000), [&] {
      first.UserPress(Form1->Handle(), 5, 5);
      first.UserRelease(Form1->Handle(), 5, 5);
    });
    EXPECT_EQ(forms::RunProgram(first, Velumo), 0);
    EXPECT_TRUE(held);
    EXPECT_EQ(first.OpenHandles(), 0u);
  }
  EXPECT_FALSE(desk.ObjectExists("Velumo"));

  forms::sim::SimPlatform again(desk, 1);
  const forms::sim::Micros start = desk.Now();
  bool shown = false;
  again.At(start + Us(800), [&] {
    ASSERT_NE(Form1, nullptr);
    shown = Form1->AlphaBlendValue() == 240 && Form1->Label1->Visible() && Form1->Label1->Caption() == "09:03:08";
  });
  again.At(start + Us(1000), [&] { again.Stop(); });
  forms::RunProgram(again, Velumo);
  EXPECT_TRUE(again.Stopped());
  EXPECT_TRUE(shown);
}

}  // namespace

// A machine with no face to draw the letters in still gets the clock's windows: they cover
// both monitors, fade in, run the clock with its captions changing every second, relocate,
// and end on a key with 0.
TEST(program, RunsAsAlwaysWhereNoFontOpens) {
  SimRun run({{0, 0, 1024, 768}, {1024, 0, 1024, 768}});
  run.Desk().FontsMissing = true;
  std::string before;
  run.At(1500, [&] {
    EXPECT_EQ(Form1->AlphaBlendValue(), 240);
    EXPECT_EQ(Form2->BoundsRect(), (TRect{1024, 0, 1024, 768}));
    EXPECT_TRUE(Form1->Label1->Visible());
    before = Form1->Label1->Caption();
  });
  run.At(2600, [&] { EXPECT_NE(Form1->Label1->Caption(), before); });
  run.Key(400'000, "a");
  EXPECT_EQ(run.Run(402'000), 0);
}
