// Input delivery on the simulated desk: which control gets a mouse event and in which
// coordinates, capture, clicks, keys, the modal box, and the pointer shape.
#include <gtest/gtest.h>

#include <forms/Dialogs.h>
#include <forms/Forms.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "LibHarness.h"

namespace {

using namespace libtest;
using forms::TMouseButton;
using Strings = std::vector<std::string>;

// Client area at (100, 50) on the desk, so client and desk coordinates differ.
// Label1 covers [100, 270) x [100, 260); Label2, created later and so on top, [200, 370) x
// [150, 310); the hidden Label3 [500, 670) x [100, 260).
const std::string kDesign = R"(object Form1: TTestForm
  Left = 100
  Top = 50
  ClientWidth = 800
  ClientHeight = 600
  Cursor = crArrow
  Visible = True
  OnClick = Clicked
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  OnMouseMove = MouseMoved
  object Label1: TLabel
    Left = 100
    Top = 100
    Caption = '00'
    Font.Height = -133
    Cursor = crNone
    OnClick = Clicked
    OnMouseMove = MouseMoved
  end
  object Label2: TLabel
    Left = 200
    Top = 150
    Caption = '00'
    Font.Height = -133
    OnClick = Clicked
    OnMouseMove = MouseMoved
  end
  object Label3: TLabel
    Left = 500
    Top = 100
    Caption = '00'
    Font.Height = -133
    Cursor = crNone
    Visible = False
    OnClick = Clicked
    OnMouseMove = MouseMoved
  end
end
)";

// Keeps just the click entries, in log order, for tests whose presses and drags may log moves as
// well. A click entry carries no details after the event name, so matching the end of the string
// is enough.
Strings Clicks() {
  Strings clicks;
  for (const std::string& e : Log()) {
    if (e.ends_with(".Click")) clicks.push_back(e);
  }
  return clicks;
}

TEST(Mouse, TheTopmostVisibleControlUnderThePointerGetsMovesInItsOwnCoordinates) {
  struct Case {
    int X, Y;
    std::string Event;
  };
  // A label's coordinates are the client point less the label's Left and Top: (110, 120) over
  // Label1 at (100, 100) gives 10,20, and (360, 300) over Label2 at (200, 150) gives 160,150.
  const std::vector<Case> cases = {
      {50, 60, "Form1.MouseMove 50,60"},       // bare form: client coordinates
      {110, 120, "Label1.MouseMove 10,20"},
      {100, 100, "Label1.MouseMove 0,0"},      // a box includes its top-left edge
      {270, 120, "Form1.MouseMove 270,120"},   // and excludes its right edge
      {210, 160, "Label2.MouseMove 10,10"},    // where both overlap, the later one
      {360, 300, "Label2.MouseMove 160,150"},
      {510, 110, "Form1.MouseMove 510,110"},   // a hidden label lets it through
  };
  Process p;
  TTestForm* form = nullptr;
  Strings expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The case is copied into the action, but the form is captured by reference: the pointer is
    // still null while the actions are being scheduled, and RunForm fills it in before the first
    // one is due at 100 ms.
    p.At(100 + 10.0 * i, [&, c = cases[i]] { p.Move(*form, c.X, c.Y); });
    expected.push_back(cases[i].Event);
  }
  p.RunForm(form, kDesign, 1000);
  EXPECT_EQ(Log(), expected);
}

TEST(Mouse, AControlPressedWithTheLeftButtonKeepsEveryEventUntilRelease) {
  Process p;
  TTestForm* form = nullptr;
  // The steps build on one another, 10 ms apart, so their order matters. Presses and releases add
  // nothing to the log here: the design sets no handler for them, and neither release is over the
  // control that was pressed, so no click follows.
  const std::vector<std::function<void()>> steps = {
      [&] { p.Move(*form, 110, 110); },
      [&] { p.Press(*form, 110, 110); },
      [&] { p.Move(*form, 600, 500); },   // bare form
      [&] { p.Move(*form, -50, -20); },   // off the window
      [&] { p.Move(*form, 300, 200); },   // over Label2
      [&] { p.Release(*form, 300, 200); },
      [&] { p.Move(*form, 301, 200); },
      [&] { p.Move(*form, -50, -20); },   // off the window, nothing held: nobody hears it
      [&] { p.Move(*form, 50, 50); },
      [&] { p.Press(*form, 50, 50); },    // the bare form keeps them too
      [&] { p.Move(*form, 110, 110); },
      [&] { p.Release(*form, 110, 110); },
      [&] { p.Move(*form, 111, 110); },
  };
  for (std::size_t i = 0; i < steps.size(); ++i) p.At(100 + 10.0 * i, steps[i]);
  p.RunForm(form, kDesign, 1000);
  // While Label1 holds the mouse, its coordinates may go past its box or below zero: (-50, -20)
  // less (100, 100) is -150,-120. The first move after the release goes to Label2 as 101,50. Later
  // the pressed form hears 110,110 although Label1 lies there, and Label1 gets its moves back once
  // the button is up.
  EXPECT_EQ(Log(), (Strings{"Label1.MouseMove 10,10", "Label1.MouseMove 500,400", "Label1.MouseMove -150,-120",
                            "Label1.MouseMove 200,100", "Label2.MouseMove 101,50", "Form1.MouseMove 50,50",
                            "Form1.MouseMove 110,110", "Label1.MouseMove 11,10"}));
}

// Both halves count: the release must be over the control that got the press, and the button must
// be the left one. Where the pointer went in between makes no difference, as the "out and back"
// case shows.
TEST(Mouse, AClickIsALeftReleaseOverTheControlWhereItWasPressed) {
  struct Point {
    int X, Y;
  };
  struct Case {
    const char* Name;
    Point Press;
    std::vector<Point> Moves;  // while held
    Point Release;
    TMouseButton Button;
    Strings Clicks;
  };
  // An empty last list means that nobody gets a click, neither the control pressed nor the one
  // under the release. The hidden label at (510, 110) is passed over for both press and release,
  // so the form beneath it is clicked.
  const std::vector<Case> cases = {
      {"on a label", {110, 110}, {}, {120, 130}, TMouseButton::mbLeft, {"Label1.Click"}},
      {"on the bare form", {50, 50}, {}, {60, 70}, TMouseButton::mbLeft, {"Form1.Click"}},
      {"label, then the bare form", {110, 110}, {}, {50, 50}, TMouseButton::mbLeft, {}},
      {"bare form, then a label", {50, 50}, {}, {110, 110}, TMouseButton::mbLeft, {}},
      {"one label, then another", {110, 110}, {}, {300, 200}, TMouseButton::mbLeft, {}},
      {"out and back", {110, 110}, {{600, 500}, {-50, -50}}, {115, 115}, TMouseButton::mbLeft, {"Label1.Click"}},
      {"released off the window", {110, 110}, {}, {-50, -50}, TMouseButton::mbLeft, {}},
      {"on a hidden label", {510, 110}, {}, {510, 110}, TMouseButton::mbLeft, {"Form1.Click"}},
      {"right button", {110, 110}, {}, {110, 110}, TMouseButton::mbRight, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A process can run its loop once, so each case needs its own.
    Process p;
    TTestForm* form = nullptr;
    p.At(100, [&] {
      p.Press(*form, c.Press.X, c.Press.Y, c.Button);
      for (const Point& m : c.Moves) p.Move(*form, m.X, m.Y);
      p.Release(*form, c.Release.X, c.Release.Y, c.Button);
    });
    p.RunForm(form, kDesign, 200);
    // Moves made while the button is held are logged too, for example by Label1 in "out and back",
    // so the comparison is with the clicks alone.
    EXPECT_EQ(Clicks(), c.Clicks);
  }
}

// The second press comes 100 ms after the first at the same point and makes a double click. Its
// release must not add a second Click entry.
TEST(Mouse, ADoubleClickIsOneClick) {
  for (const auto& [x, y, click] : std::vector<std::tuple<int, int, std::string>>{
           {110, 110, "Label1.Click"}, {50, 50, "Form1.Click"}}) {
    SCOPED_TRACE(click);
    Process p;
    TTestForm* form = nullptr;
    // Puts the pointer in place beforehand and drops the entry that this move logs. The whole log
    // can then be compared, which also shows that presses and releases on the spot report no
    // moves.
    p.At(100, [&] {
      p.Move(*form, x, y);
      Log().clear();
    });
    // Presses at 300 and 400 ms, releases at 350 and 450 ms. The actions capture x and y by
    // reference, which is fine because RunForm finishes within the same pass of the outer loop.
    for (double t : {300.0, 400.0}) {
      p.At(t, [&] { p.Press(*form, x, y); });
      p.At(t + 50, [&] { p.Release(*form, x, y); });
    }
    p.RunForm(form, kDesign, 1000);
    EXPECT_EQ(Log(), (Strings{click}));
  }
}

// KeyDown logs the code of the key and KeyPress the character typed, so "a" gives 65 and then 97,
// while Shift+a gives 65 twice. With Ctrl the character is the control character 1, and with Alt
// there is no KeyPress.
TEST(Keys, KeyDownForEveryKeyThenKeyPressOnlyForATypedCharacter) {
  struct Case {
    Strings Keys;
    Strings Events;
  };
  // Tab and Shift+Tab reach no handler, while Ctrl+Tab does as a KeyDown. The last case checks
  // that a Tab before or after another key does not disturb that key's events.
  const std::vector<Case> cases = {
      {{"a"}, {"Form1.KeyDown 65", "Form1.KeyPress 97"}},
      {{"Shift+a"}, {"Form1.KeyDown 65 Shift", "Form1.KeyPress 65"}},
      {{"Ctrl+a"}, {"Form1.KeyDown 65 Ctrl", "Form1.KeyPress 1"}},
      {{"Alt+a"}, {"Form1.KeyDown 65 Alt"}},
      {{"Shift"}, {"Form1.KeyDown 16 Shift"}},
      {{"Ctrl"}, {"Form1.KeyDown 17 Ctrl"}},
      {{"Alt"}, {"Form1.KeyDown 18 Alt"}},
      {{"F10"}, {"Form1.KeyDown 121"}},
      {{"Left"}, {"Form1.KeyDown 37"}},
      {{"Return"}, {"Form1.KeyDown 13", "Form1.KeyPress 13"}},
      {{"Space"}, {"Form1.KeyDown 32", "Form1.KeyPress 32"}},
      {{"Escape"}, {"Form1.KeyDown 27", "Form1.KeyPress 27"}},
      {{"Tab"}, {}},
      {{"Shift+Tab"}, {}},
      {{"Ctrl+Tab"}, {"Form1.KeyDown 9 Ctrl"}},
      {{"Tab", "a", "Tab"}, {"Form1.KeyDown 65", "Form1.KeyPress 97"}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& k : c.Keys) name += k + " ";
    SCOPED_TRACE(name);
    Process p;
    TTestForm* form = nullptr;
    // Keys are pressed 10 ms apart, so even the three-key case is done at 120 ms, well before the
    // stop at 200 ms. The key name is copied because the action runs after this loop has ended.
    for (std::size_t i = 0; i < c.Keys.size(); ++i) p.At(100 + 10.0 * i, [&p, k = c.Keys[i]] { p.Key(k); });
    p.RunForm(form, kDesign, 200);
    EXPECT_EQ(Log(), c.Events);
  }
}

TEST(Keys, KeysGoToTheFormLeftWhenTheActiveOneIsHidden) {
  Process p;
  TTestForm* first = nullptr;
  TTestForm* second = nullptr;
  // The second form is created last and has the keyboard. It is not the main form, so closing it
  // hides it and leaves the loop running for the key at 200 ms.
  p.At(100, [&] { second->Close(); });
  p.At(200, [&] { p.Key("a"); });
  p.Run([&] {
    CreateTestForm(first, kDesign);
    std::string design = kDesign;
    // Replaces the first "Form1", which is the object's name; the class name stays. The sender's
    // name in the log then tells which of the two forms heard the key.
    design.replace(design.find("Form1"), 5, "Form2");
    CreateTestForm(second, design);
    forms::Application->Run();
  }, 300);
  EXPECT_EQ(Log(), (Strings{"Form1.KeyDown 65", "Form1.KeyPress 97"}));
}

// A box shown from an action at 150 ms; the user tries the forms while it is up.
void ScheduleBoxAndInput(Process& p, TTestForm*& form) {
  // ShowMessage returns only after the box has closed. Until then the actions due at 200 ms and
  // later run inside its wait, so the time logged here is the moment the box went away. The
  // process and the form pointer are captured by reference and must outlive the run.
  p.At(150, [&] {
    forms::ShowMessage("Hello");
    Log().push_back("box returned @" + std::to_string(static_cast<int>(p.NowMs())));
  });
  p.At(200, [&] {
    // A failed ASSERT leaves just this action, before the lines below use a box that is not there.
    ASSERT_TRUE(p.Platform().MessageBoxUp());
    EXPECT_EQ(p.Platform().MessageBoxUp()->Text, "Hello");
    EXPECT_EQ(p.Platform().MessageBoxUp()->Caption, "Velumo");
    // None of this input may appear in the log, nor may it close the box: the tests that use this
    // helper expect the box to return at 300 ms.
    p.Key("a");
    p.Key("F10");
    p.Move(*form, 110, 110);
    p.Press(*form, 110, 110);
    p.Release(*form, 110, 110);
    p.Move(*form, 50, 50);
  });
}

const std::string kTimerLines = "  object Timer1: TTimer\n    Interval = 100\n    OnTimer = TimerTimer\n  end\nend\n";

// Cuts the design at its last "end", the one that closes the form, and appends the timer. The
// appended text brings two "end" lines, one for the timer and one for the form.
std::string WithTimer() { return kDesign.substr(0, kDesign.rfind("end")) + kTimerLines; }

// The box is up from 150 to 300 ms, so the timer entry at 218.75 is the one that shows ticking
// under it. Return closes the box without reaching the form, and the "b" at 400 ms shows that the
// form gets keys again afterwards.
TEST(MessageBox, FormsGetNoInputWhileItIsUpAndTimersKeepTicking) {
  Process p;
  CountingObserver observer;
  TTestForm* form = nullptr;
  ScheduleBoxAndInput(p, form);
  p.At(300, [&] { p.Key("Return"); });  // the box's OK button
  p.At(400, [&] { p.Key("b"); });
  p.RunForm(form, WithTimer(), 450, &observer);
  // Timers fire on system clock ticks of 15.625 ms. An interval of 100 is first met at tick 7,
  // 109.375 ms; the next is due at 209.375 and fires at tick 14, 218.75 ms.
  EXPECT_EQ(Log(), (Strings{"Timer1.Timer @109.375", "Timer1.Timer @218.75", "box returned @300",
                            "Timer1.Timer @328.125", "Form1.KeyDown 66", "Form1.KeyPress 98",
                            "Timer1.Timer @437.5"}));
  EXPECT_EQ(observer.Boxes, 1);
  EXPECT_EQ(observer.BoxesClosed, 1);
}

// Closing the main form ends the loop although ShowMessage is still waiting in it. The box must go
// and ShowMessage must return, so "box returned" is logged at 300 ms, while the action at 400 ms
// does not run.
TEST(MessageBox, QuittingTheLoopUnderItClosesIt) {
  Process p;
  TTestForm* form = nullptr;
  ScheduleBoxAndInput(p, form);
  p.At(300, [&] { form->Close(); });
  p.At(400, [&] { Log().push_back("after the end"); });
  const int code = p.RunForm(form, WithTimer());
  EXPECT_EQ(code, 0);
  // The loop ended by itself at 300 ms, not at the 10,000 ms limit that RunForm sets by default.
  EXPECT_FALSE(p.Platform().Stopped());
  EXPECT_FALSE(p.Platform().MessageBoxUp());
  EXPECT_EQ(p.NowMs(), 300);
  EXPECT_EQ(Log(), (Strings{"Timer1.Timer @109.375", "Timer1.Timer @218.75", "box returned @300"}));
}

TEST(Pointer, ShapeFollowsTheControlUnderItAndChangesShowAsWindowsShowsThem) {
  Process p;
  TTestForm* form = nullptr;
  struct Step {
    const char* Name;
    std::function<void()> Do;
    forms::TCursor Shape;
  };
  // The steps share one form, so changes carry over: the last one shows crDefault because the form
  // was given that cursor three steps earlier. A new form cursor shows at once if the pointer is
  // on the bare form, but a label's new cursor waits for the next move.
  const std::vector<Step> steps = {
      {"bare form", [&] { p.Move(*form, 50, 50); }, forms::crArrow},
      {"over a label", [&] { p.Move(*form, 110, 110); }, forms::crNone},
      {"over a hidden label", [&] { p.Move(*form, 510, 110); }, forms::crArrow},
      {"form changes under the pointer: at once", [&] { form->SetCursor(forms::crNone); }, forms::crNone},
      {"and back", [&] { form->SetCursor(forms::crArrow); }, forms::crArrow},
      {"over the label again", [&] { p.Move(*form, 110, 110); }, forms::crNone},
      {"form changes, pointer on the label", [&] { form->SetCursor(forms::crDefault); }, forms::crNone},
      {"label changes: not yet", [&] { form->Label1->SetCursor(forms::crArrow); }, forms::crNone},
      {"label changes: at the next move", [&] { p.Move(*form, 111, 110); }, forms::crArrow},
      {"back on the bare form", [&] { p.Move(*form, 50, 50); }, forms::crDefault},
  };
  // Sized in advance, because the actions write their results by index. The comparison comes after
  // the run, where a mismatch can name its step.
  std::vector<forms::TCursor> shapes(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    p.At(100 + 10.0 * i, [&, i] {
      steps[i].Do();
      shapes[i] = p.Platform().PointerShape();
    });
  }
  p.RunForm(form, kDesign, 1000);
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(shapes[i], steps[i].Shape) << steps[i].Name;
}

TEST(Pointer, ALabelWithTheDefaultCursorShowsTheFormsCursor) {
  Process p;
  TTestForm* form = nullptr;
  // Both start at a value that the action below must replace, so an action that did not run cannot
  // pass for a match.
  forms::TCursor overLabel = 99, afterFormChange = 99;
  p.At(100, [&] {
    p.Move(*form, 360, 300);  // Label2 only; it has no cursor of its own
    overLabel = p.Platform().PointerShape();
    // The pointer stays where it is: through a label without a cursor of its own, the form's
    // change shows without another move.
    form->SetCursor(forms::crNone);
    afterFormChange = p.Platform().PointerShape();
  });
  p.RunForm(form, kDesign, 200);
  EXPECT_EQ(overLabel, forms::crArrow);
  EXPECT_EQ(afterFormChange, forms::crNone);
}

}  // namespace
