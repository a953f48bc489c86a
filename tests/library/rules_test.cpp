// The library's own rules on the simulated desk: repaint only what changed, auto-size, alpha,
// timers, the main form and closing, the title, and design scaling.
#include <gtest/gtest.h>

#include <forms/Forms.h>

#include <functional>
#include <string>
#include <vector>

#include "LibHarness.h"

namespace {

using namespace libtest;
using forms::TRect;

// The clock face's font: the desk measures digits 85 wide, ':' 45, a line 160 high.
const std::string kLabels = R"(object Form1: TTestForm
  Left = 0
  Top = 0
  ClientWidth = 1024
  ClientHeight = 768
  AlphaBlend = True
  AlphaBlendValue = 100
  Visible = True
  TextHeight = 13
  object Label1: TLabel
    Left = 100
    Top = 100
    Alignment = taCenter
    Caption = '00'
    Font.Height = -133
    Transparent = True
  end
  object Label2: TLabel
    Left = 100
    Top = 400
    Caption = '00'
    Font.Height = -133
    Visible = False
  end
  object Label3: TLabel
    Left = 500
    Top = 100
    Width = 300
    Height = 200
    Alignment = taCenter
    AutoSize = False
    Caption = '00'
    Font.Height = -133
    Transparent = True
  end
end
)";

// Widths follow from the desk's font: "00" is 2 * 85 = 170 and "00:00" is 4 * 85 + 45 = 385. An
// auto-sized label keeps its left edge even with taCenter. When the width changes, the repaint is
// one box that holds both the old and the new text; the fixed label repaints whole, since its
// centred text moves.
TEST(Captions, AChangedCaptionRepaintsOnlyTheLabelsOldAndNewBoxes) {
  struct Case {
    const char* Name;
    int Label;
    std::string Caption;
    TRect Bounds;                 // right after the change: auto-size measures at once
    std::vector<TRect> Repaint;   // what the window must repaint
    // A hidden label's new caption is still reported, though it repaints nothing; only an
    // unchanged text goes unreported.
    int Reports;                  // calls to the observer
  };
  const std::vector<Case> cases = {
      {"same text", 1, "00", {100, 100, 170, 160}, {}, 0},
      {"longer: grows to the right", 1, "00:00", {100, 100, 385, 160}, {{100, 100, 385, 160}}, 1},
      {"shorter: keeps its left edge", 1, "0", {100, 100, 85, 160}, {{100, 100, 170, 160}}, 1},
      {"same width", 1, "12", {100, 100, 170, 160}, {{100, 100, 170, 160}}, 1},
      {"hidden label: measured, not painted", 2, "00:00", {100, 400, 385, 160}, {}, 1},
      {"hidden label, same text", 2, "00", {100, 400, 170, 160}, {}, 0},
      {"fixed size", 3, "00:00", {500, 100, 300, 200}, {{500, 100, 300, 200}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p;
    CountingObserver observer;
    TTestForm* form = nullptr;
    std::vector<TRect> invalid, painted;
    TRect bounds;
    // The callbacks are queued before the form exists. They hold form by reference, and RunForm
    // fills it in before the loop reaches them.
    p.At(100, [&] {
      forms::sim::SimWindow& w = p.Window(*form);
      // Nothing may be waiting for repaint here, or the rectangles read below would not belong to
      // this change alone.
      ASSERT_TRUE(w.Invalid.empty());
      w.Painted.clear();
      // Drops what was counted while the form was created and shown, so that Reports counts this
      // change only.
      observer = {};
      forms::TLabel* label = c.Label == 1 ? form->Label1 : c.Label == 2 ? form->Label2 : form->Label3;
      label->SetCaption(c.Caption);
      bounds = label->BoundsRect();
      // Taken before the callback returns to the loop, which paints the invalid boxes; by 200 ms
      // they are found in Painted instead.
      invalid = w.Invalid;
    });
    p.At(200, [&] { painted = p.Window(*form).Painted; });
    p.RunForm(form, kLabels, 300, &observer);
    EXPECT_EQ(bounds, c.Bounds);
    EXPECT_EQ(invalid, c.Repaint);
    EXPECT_EQ(painted, c.Repaint);
    EXPECT_EQ(observer.Labels, c.Reports);
    // A caption change must not pass for any other kind of change in a trace.
    EXPECT_EQ(observer.FormBounds + observer.Alpha + observer.Cursors + observer.Timers, 0);
  }
}

// Eight characters with two colons are 6 * 85 + 2 * 45 = 600 wide. From "10:55:59" to "10:56:00"
// the first change is the second minute digit, so the repaint starts at the digit before it, after
// "10:" (85 + 85 + 45 = 215). A change in the first character has none before it and repaints the
// whole box. So does a change of width, where the new text is only 515 wide.
TEST(Captions, AClockTickRepaintsOnlyTheCharactersThatChanged) {
  // The repaint starts one character before the first change and runs to the end of the box:
  // for "10:55:03" to "10:55:04" at the "0", after "10:55:" (4 digits, 2 colons: 430).
  struct Case {
    const char* Name;
    std::string From, To;
    std::vector<TRect> Repaint;
  };
  const std::vector<Case> cases = {
      {"the last digit", "10:55:03", "10:55:04", {{100 + 430, 100, 600 - 430, 160}}},
      {"the minute", "10:55:59", "10:56:00", {{100 + 215, 100, 600 - 215, 160}}},
      {"the first character", "10:55:59", "20:55:59", {{100, 100, 600, 160}}},
      {"narrower: the old box, which holds the new", "10:55:59", "10:55:5", {{100, 100, 600, 160}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p;
    TTestForm* form = nullptr;
    std::vector<TRect> invalid;
    // From is set a step earlier and painted before 200 ms, so what is invalid after the second
    // change comes from From to To and not from the design's '00'.
    p.At(100, [&] { form->Label1->SetCaption(c.From); });
    p.At(200, [&] {
      form->Label1->SetCaption(c.To);
      invalid = p.Window(*form).Invalid;
    });
    p.RunForm(form, kLabels, 300);
    EXPECT_EQ(invalid, c.Repaint);
  }
}

// A visible label that moves leaves two separate boxes, the one it uncovers and the one it now
// covers. Setting a property to the value it has repaints nothing, and neither does moving a
// hidden label.
TEST(Labels, MovingShowingOrHidingALabelRepaintsOnlyItsOldAndNewBoxes) {
  struct Case {
    const char* Name;
    std::function<void(TTestForm&)> Change;
    std::vector<TRect> Repaint;
  };
  const std::vector<Case> cases = {
      {"moved", [](TTestForm& f) { f.Label1->SetLeft(600); }, {{100, 100, 170, 160}, {600, 100, 170, 160}}},
      {"moved onto itself", [](TTestForm& f) { f.Label1->SetLeft(100); }, {}},
      {"hidden", [](TTestForm& f) { f.Label1->SetVisible(false); }, {{100, 100, 170, 160}}},
      {"shown", [](TTestForm& f) { f.Label2->SetVisible(true); }, {{100, 400, 170, 160}}},
      {"shown while shown", [](TTestForm& f) { f.Label1->SetVisible(true); }, {}},
      {"a hidden one moved", [](TTestForm& f) { f.Label2->SetTop(500); }, {}},
      {"a hidden one moved, then shown",
       [](TTestForm& f) {
         f.Label2->SetTop(500);
         // Only the place where the label appears is repainted. Its designed place at 400 was
         // never painted with it, so that box must not turn up.
         f.Label2->SetVisible(true);
       },
       {{100, 500, 170, 160}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p;
    TTestForm* form = nullptr;
    std::vector<TRect> invalid;
    p.At(100, [&] {
      c.Change(*form);
      invalid = p.Window(*form).Invalid;
    });
    p.RunForm(form, kLabels, 200);
    EXPECT_EQ(invalid, c.Repaint);
  }
}

TEST(Captions, TransparentTextIsCentredAcrossTheBoxAndDrawnFromItsTop) {
  Process p;
  TTestForm* form = nullptr;
  std::vector<forms::sim::DrawnText> drawn;
  p.At(100, [&] {
    // Empties the record of the first paint, so that the two texts found later are those of the
    // two new captions.
    p.Window(*form).Drawn.clear();
    form->Label1->SetCaption("00:00");
    form->Label3->SetCaption("0");
  });
  p.At(200, [&] { drawn = p.Window(*form).Drawn; });
  p.RunForm(form, kLabels, 300);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].Text, "00:00");  // auto-sized: the box is the text
  EXPECT_EQ(drawn[0].X, 100);
  EXPECT_EQ(drawn[0].Y, 100);
  EXPECT_EQ(drawn[1].Text, "0");
  // The free width is halved in whole pixels: (300 - 85) / 2 = 107, so the text starts at 607.
  EXPECT_EQ(drawn[1].X, 500 + (300 - 85) / 2);
  EXPECT_EQ(drawn[1].Y, 100);
  // The clip is the label's whole box, not the text's, so a caption wider than a fixed label
  // cannot draw outside it.
  EXPECT_EQ(drawn[1].Clip, (TRect{500, 100, 300, 200}));
}

TEST(Captions, AFontColourChangeRepaintsTheLabel) {
  Process p;
  TTestForm* form = nullptr;
  std::vector<TRect> invalid;
  p.At(100, [&] {
    // This is a copy: the label learns of the new colour only through SetFont. The size of the
    // text stays the same, so the repaint has to come from the colour alone.
    forms::TFont font = form->Label1->Font();
    font.Color = forms::clWhite;
    form->Label1->SetFont(font);
    invalid = p.Window(*form).Invalid;
  });
  p.RunForm(form, kLabels, 200);
  EXPECT_EQ(invalid, (std::vector<TRect>{{100, 100, 170, 160}}));
}

TEST(Alpha, AppliedAtOnceOnChangeAndNotWhenUnchanged) {
  Process p;
  CountingObserver observer;
  TTestForm* form = nullptr;
  p.At(100, [&] {
    forms::sim::SimWindow& w = p.Window(*form);
    EXPECT_TRUE(w.Params.Layered);
    EXPECT_EQ(w.Params.Alpha, 100);
    observer = {};
    // With 7 in place, a call that sends nothing can be told from one that sends 100 again, which
    // would look the same otherwise.
    w.Params.Alpha = 7;  // whatever the library sends overwrites this
    form->SetAlphaBlendValue(100);
    EXPECT_EQ(w.Params.Alpha, 7);
    EXPECT_EQ(observer.Alpha, 0);
    form->SetAlphaBlendValue(150);
    EXPECT_EQ(w.Params.Alpha, 150);
    form->SetAlphaBlendValue(0);
    EXPECT_EQ(w.Params.Alpha, 0);
    // 150 and 0 are reported, the repeated 100 is not. 0 is a value like the others and reaches
    // the window.
    EXPECT_EQ(observer.Alpha, 2);
  });
  p.RunForm(form, kLabels, 200, &observer);
}

// Measuring belongs to the change of caption, not to the paint. The auto-sized and the fixed label
// cost one measurement each, hence 2, and the paint that follows must work from what was measured
// then.
TEST(Captions, ANewCaptionIsMeasuredOnceAndPaintingMeasuresNothing) {
  Process p;
  TTestForm* form = nullptr;
  std::size_t atChange = 0, afterChange = 0, afterPaint = 0, paints = 0, paintsAtChange = 0;
  p.At(100, [&] {
    atChange = p.Platform().Measurements();
    paintsAtChange = p.Window(*form).Painted.size();
    form->Label1->SetCaption("01");
    form->Label3->SetCaption("12");
    afterChange = p.Platform().Measurements();
  });
  p.At(150, [&] {
    afterPaint = p.Platform().Measurements();
    paints = p.Window(*form).Painted.size() - paintsAtChange;
  });
  p.RunForm(form, kLabels, 200);
  EXPECT_EQ(afterChange - atChange, 2u);
  // Without a paint between the two readings, the comparison below would hold for no reason.
  EXPECT_GT(paints, 0u);
  EXPECT_EQ(afterPaint, afterChange);
}

TEST(Forms, PropertiesSetOnAShownFormReachItsWindow) {
  struct Case {
    const char* Name;
    std::function<void(TTestForm&)> Set;
    std::function<bool(const forms::WindowParams&)> Reached;
    bool Repaints;
  };
  const std::vector<Case> cases = {
      {"Caption", [](TTestForm& f) { f.SetCaption("Uhr"); },
       [](const forms::WindowParams& w) { return w.Caption == "Uhr"; }, false},
      {"Color", [](TTestForm& f) { f.SetColor(forms::clWhite); },
       [](const forms::WindowParams& w) { return w.Color == forms::clWhite; }, true},
      {"BorderStyle", [](TTestForm& f) { f.SetBorderStyle(forms::bsNone); },
       [](const forms::WindowParams& w) { return w.Borderless; }, false},
      {"FormStyle", [](TTestForm& f) { f.SetFormStyle(forms::fsStayOnTop); },
       [](const forms::WindowParams& w) { return w.StayOnTop; }, false},
      {"AlphaBlend", [](TTestForm& f) { f.SetAlphaBlend(false); },
       [](const forms::WindowParams& w) { return !w.Layered; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p;
    TTestForm* form = nullptr;
    p.At(100, [&] {
      forms::sim::SimWindow& w = p.Window(*form);
      // The design must not have the value already, or the check after Set would prove nothing.
      // This is why AlphaBlend is tested by turning it off: kLabels turns it on.
      EXPECT_FALSE(c.Reached(w.Params));
      c.Set(*form);
      EXPECT_TRUE(c.Reached(w.Params));
      // Only the colour changes what the client area shows, and it changes all of it; the other
      // properties are passed to the window without a repaint.
      const std::vector<TRect> repainted = c.Repaints ? std::vector<TRect>{{0, 0, 1024, 768}} : std::vector<TRect>{};
      EXPECT_EQ(w.Invalid, repainted);
    });
    p.RunForm(form, kLabels, 200);
  }
}

const std::string kTimer = R"(object Form1: TTestForm
  ClientWidth = 200
  ClientHeight = 100
  Visible = True
  object Timer1: TTimer
    Interval = %INTERVAL%
    OnTimer = TimerTimer
  end
end
)";

// 10 is the length of the placeholder. It must stay in kTimer as spelt here: replace throws when
// find comes back empty-handed.
std::string WithInterval(unsigned interval) {
  std::string text = kTimer;
  text.replace(text.find("%INTERVAL%"), 10, std::to_string(interval));
  return text;
}

// Timers fire on the system clock's ticks, 15.625 ms apart, at the first tick not before they are
// due. A new interval of 400 set at 300 is due at 700 and fires at 703.125; the next is counted
// from there, due at 1103.125, and fires at 1109.375. An interval of 5 fires once a tick and does
// not catch up, so three times in 50 ms and not ten.
TEST(Timers, ANewIntervalRestartsTheCountAndNoOpChangesDoNothing) {
  struct Case {
    const char* Name;
    unsigned Interval;
    std::function<void(forms::TTimer&)> At300;
    double UntilMs;
    std::vector<std::string> Fires;
    // Disabling and enabling are two changes and give two reports, while setting the same value
    // again gives none.
    int Reports;
  };
  const std::vector<Case> cases = {
      {"left alone", 500, nullptr, 1200, {"Timer1.Timer @500", "Timer1.Timer @1000"}, 0},
      {"enabled again while enabled", 500, [](forms::TTimer& t) { t.SetEnabled(true); }, 1200,
       {"Timer1.Timer @500", "Timer1.Timer @1000"}, 0},
      {"the same interval again", 500, [](forms::TTimer& t) { t.SetInterval(500); }, 1200,
       {"Timer1.Timer @500", "Timer1.Timer @1000"}, 0},
      {"a new interval: due at 700", 500, [](forms::TTimer& t) { t.SetInterval(400); }, 1200,
       {"Timer1.Timer @703.125", "Timer1.Timer @1109.375"}, 1},
      {"disabled and enabled: due at 800", 500,
       [](forms::TTimer& t) {
         t.SetEnabled(false);
         t.SetEnabled(true);
       },
       1200, {"Timer1.Timer @812.5"}, 2},
      {"disabled", 500, [](forms::TTimer& t) { t.SetEnabled(false); }, 1200, {}, 1},
      {"interval 0 stops it", 500, [](forms::TTimer& t) { t.SetInterval(0); }, 1200, {}, 1},
      {"5 ms ticks with the system clock", 5, nullptr, 50,
       {"Timer1.Timer @15.625", "Timer1.Timer @31.25", "Timer1.Timer @46.875"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p;
    CountingObserver observer;
    TTestForm* form = nullptr;
    if (c.At300) {
      p.At(300, [&] {
        observer = {};
        c.At300(*form->Timer1);
      });
    }
    p.RunForm(form, WithInterval(c.Interval), c.UntilMs, &observer);
    EXPECT_EQ(Log(), c.Fires);
    // Without a change at 300 the counter was not reset after the form's creation, so there is no
    // count to compare.
    if (c.At300) {
      EXPECT_EQ(observer.Timers, c.Reports);
    }
  }
}

// Both are due at 100 and fire on the tick at 109.375. Timer2 comes first because the design names
// it first, although TTestForm declares Timer1 first. The loop stops at 110, before either is due
// again.
TEST(Timers, TimersOfOneTickFireInTheOrderTheDesignCreatesThem) {
  Process p;
  TTestForm* form = nullptr;
  p.RunForm(form, R"(object Form1: TTestForm
  Visible = True
  object Timer2: TTimer
    Interval = 100
    OnTimer = TimerTimer
  end
  object Timer1: TTimer
    Interval = 100
    OnTimer = TimerTimer
  end
end
)", 110);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Timer2.Timer @109.375", "Timer1.Timer @109.375"}));
}

// extra is placed as it is before "end", so each of its lines needs its own indent and line break.
std::string PlainForm(const std::string& name, const std::string& extra) {
  return "object " + name + ": TTestForm\n  ClientWidth = 300\n  ClientHeight = 200\n" + extra + "end\n";
}

// Closing another form only hides it and the loop goes on. Closing the main form ends the loop at
// once, so the callback at 400 does not run and the virtual clock stays at 300.
TEST(MainForm, IsTheFirstFormCreatedAndClosingItEndsTheLoop) {
  Process p;
  TTestForm* first = nullptr;
  TTestForm* second = nullptr;
  p.At(100, [&] {
    second->Close();
    EXPECT_FALSE(p.Window(*second).Visible);
    EXPECT_TRUE(p.Window(*first).Visible);
  });
  p.At(200, [&] { Log().push_back("still running"); });
  p.At(300, [&] { first->Close(); });
  p.At(400, [&] { Log().push_back("after the end"); });
  const int code = p.Run([&] {
    CreateTestForm(first, PlainForm("Form1", "  Visible = True\n"));
    CreateTestForm(second, PlainForm("Form2", "  Left = 400\n  Visible = True\n"));
    EXPECT_EQ(forms::Application->MainForm(), first);
    forms::Application->Run();
  });
  EXPECT_EQ(code, 0);
  // Together with the time below, this shows that the loop ended by the close and was not cut off
  // at the limit of 10,000 ms.
  EXPECT_FALSE(p.Platform().Stopped());
  EXPECT_EQ(p.NowMs(), 300);
  EXPECT_EQ(Log(), (std::vector<std::string>{"still running"}));
}

// The outer form's OnCreate runs while its own creation is still under way, so the inner form is
// complete before it and becomes the main one. Closing the outer form at 100 therefore leaves the
// loop running, and closing the inner at 200 ends it.
TEST(MainForm, AFormCreatedInsideAnotherOnCreateCompletesFirstAndIsMain) {
  Process p;
  TTestForm* outer = nullptr;
  TTestForm* inner = nullptr;
  p.At(100, [&] {
    outer->Close();
    EXPECT_FALSE(p.Window(*outer).Visible);
  });
  p.At(200, [&] { inner->Close(); });
  p.Run([&] {
    TheHooks().OnCreate = [&](forms::TObject*) {
      // Only Form1's design names an OnCreate handler, so creating Form2 does not come back here;
      // the test of inner allows one creation at most.
      if (!inner) CreateTestForm(inner, PlainForm("Form2", "  Visible = True\n"));
    };
    CreateTestForm(outer, PlainForm("Form1", "  Visible = True\n  OnCreate = FormCreate\n"));
    EXPECT_EQ(forms::Application->MainForm(), inner);
    forms::Application->Run();
  });
  EXPECT_FALSE(p.Platform().Stopped());
  EXPECT_EQ(p.NowMs(), 200);
}

// 500 is 32 * 15.625, a tick on which both timers are due. Timer1 comes first in the design and
// closes the main form, and Timer2 must then stay silent although its turn on that tick is still
// to come.
TEST(MainForm, NoTimerFiresAfterItClosesOnTheSameTick) {
  Process p;
  TTestForm* form = nullptr;
  p.Run([&] {
    TheHooks().OnTimer = [&](forms::TObject* sender) {
      if (sender == form->Timer1) form->Close();
    };
    CreateTestForm(form, R"(object Form1: TTestForm
  Visible = True
  object Timer1: TTimer
    Interval = 500
    OnTimer = TimerTimer
  end
  object Timer2: TTimer
    Interval = 5
    OnTimer = TimerTimer
  end
end
)");
    forms::Application->Run();
  });
  EXPECT_FALSE(p.Platform().Stopped());
  EXPECT_EQ(p.NowMs(), 500);
  ASSERT_FALSE(Log().empty());
  // Only the last entry is compared, as Timer2 has fired on earlier ticks. Timer1's own entry is
  // there because the hook runs after the event is logged.
  EXPECT_EQ(Log().back(), "Timer1.Timer @500");
}

TEST(Forms, ShownAtCreationOnlyWhenTheDesignSaysVisible) {
  struct Case {
    const char* Name;
    std::string Visible;
    bool Shown;
  };
  const std::vector<Case> cases = {
      {"Visible = True", "  Visible = True\n", true},
      {"Visible = False", "  Visible = False\n", false},
      {"not said", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p;
    TTestForm* form = nullptr;
    p.Run([&] {
      CreateTestForm(form, PlainForm("Form1", c.Visible + "  OnShow = FormShow\n"));
      // A form has no window handle until it is shown, so 0 here means that creation has not shown
      // it.
      EXPECT_EQ(form->Handle() != 0, c.Shown);
      EXPECT_EQ(form->Visible(), c.Shown);
      EXPECT_EQ(Log(), c.Shown ? std::vector<std::string>{"Form1.Show"} : std::vector<std::string>{});
      // Leaves the main block only. The rest checks that Show makes up for what creation left out:
      // the window, the visible state and a single OnShow.
      if (c.Shown) return;
      form->Show();
      ASSERT_NE(form->Handle(), 0u);
      EXPECT_TRUE(p.Window(*form).Visible);
      EXPECT_EQ(Log(), std::vector<std::string>{"Form1.Show"});
    });
  }
}

// Both kinds of slash separate folders. Only what follows the last dot of the file name goes, so
// "clock.v2.exe" keeps ".v2" and a dot in a folder's name does not matter. A dot that begins the
// name starts no extension, so ".hidden" stays whole.
TEST(Application, TitleIsTheExecutablesFileNameWithoutFolderOrExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Program Files\\Velumo\\Velumo.exe", "Velumo"},
      {"/usr/local/bin/velumo", "velumo"},
      {"C:\\tools.d\\clock.v2.exe", "clock.v2"},
      {"/opt/x.y/run", "run"},
      {"Clock.scr", "Clock"},
      {"/home/me/.hidden", ".hidden"},
  };
  for (const auto& [path, title] : cases) {
    SCOPED_TRACE(path);
    Process p;
    p.Desk().ExecutablePath = path;
    p.Run([&] { EXPECT_EQ(forms::Application->Title(), title); });
  }
}

// Negative values round to the nearest as well, away from zero where that is nearer: -11 * 16 / 13
// = -13.54 gives -14, and -2.46 gives -2. The font height scales like the other numbers: -133 * 16
// / 13 = -163.7, so -164.
TEST(Design, LabelsScaleWithThePlatformsTextHeight) {
  struct Bounds {
    int Left, Top, Width, Height, FontHeight;
  };
  struct Case {
    int TextHeight;
    Bounds Fixed;      // an AutoSize = False label, as designed
    Bounds Scaled;     // what the desk shows
    // Its size is measured, not scaled. At 20 the designed height would give 160 * 20 / 13 = 246,
    // but a line in the font of -205 is 247 high.
    TRect AutoSized;   // a ' ' label designed at (72, 96), measured in its scaled font
  };
  // x * TextHeight / 13, rounded to the nearest: 2 * 16 / 13 = 2.46 -> 2, 11 * 16 / 13 = 13.54 -> 14.
  const std::vector<Case> cases = {
      {13, {72, 96, 393, 200, -133}, {72, 96, 393, 200, -133}, {72, 96, 39, 160}},
      {16, {72, 96, 393, 200, -133}, {89, 118, 484, 246, -164}, {89, 118, 48, 197}},
      {16, {-16, 2, 11, 13, -11}, {-20, 2, 14, 16, -14}, {89, 118, 48, 197}},
      {16, {-11, -2, 1, 4, -133}, {-14, -2, 1, 5, -164}, {89, 118, 48, 197}},
      {20, {72, 96, 393, 200, -133}, {111, 148, 605, 308, -205}, {111, 148, 60, 247}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text height " + std::to_string(c.TextHeight) + ", left " + std::to_string(c.Fixed.Left));
    const Bounds& d = c.Fixed;
    const std::string design = "object Form1: TTestForm\n  ClientWidth = 1024\n  ClientHeight = 768\n  TextHeight = 13\n"
                               "  object Label1: TLabel\n    AutoSize = False\n    Caption = 'x'\n"
                               "    Left = " + std::to_string(d.Left) + "\n    Top = " + std::to_string(d.Top) +
                               "\n    Width = " + std::to_string(d.Width) + "\n    Height = " + std::to_string(d.Height) +
                               "\n    Font.Height = " + std::to_string(d.FontHeight) + "\n  end\n"
                               "  object Label2: TLabel\n    Left = 72\n    Top = 96\n    Width = 39\n    Height = 160\n"
                               "    Caption = ' '\n    Font.Height = -133\n  end\nend\n";
    Process p;
    // Set before the form is created, since the design is scaled as it is read.
    p.Desk().TextHeight = c.TextHeight;
    TTestForm* form = nullptr;
    p.Run([&] {
      CreateTestForm(form, design);
      const forms::TLabel& fixed = *form->Label1;
      EXPECT_EQ(fixed.Left(), c.Scaled.Left);
      EXPECT_EQ(fixed.Top(), c.Scaled.Top);
      EXPECT_EQ(fixed.Width(), c.Scaled.Width);
      EXPECT_EQ(fixed.Height(), c.Scaled.Height);
      EXPECT_EQ(fixed.Font().Height, c.Scaled.FontHeight);
      EXPECT_EQ(form->Label2->BoundsRect(), c.AutoSized);
    });
  }
}

}  // namespace

// A system with no default font of its own (Wayland's) reports its text height as 0: each form
// is drawn at its monitor's scale exactly, where a text height of 20 at 144 dpi would make it
// 20 / 13 = 1.54 times the design.
TEST(Design, WithNoSystemFontAFormTakesItsMonitorsScaleExactly) {
  // Here the factor is dpi / 96, and the design's TextHeight of 13 plays no part: at 144 dpi 500
  // becomes 750. Font heights are rounded to the nearest, so -133 * 1.25 = -166.25 gives -166, and
  // -199.5 gives -200.
  const struct {
    const char* Name;
    int Dpi;
    TRect Fixed;  // Label3: 500,100 300x200 as designed
    int FontHeight;
  } cases[] = {
      {"AtOneAndAHalf", 144, {750, 150, 450, 300}, -200},
      {"AtOneAndAQuarter", 120, {625, 125, 375, 250}, -166},
      {"AtOne", 96, {500, 100, 300, 200}, -133},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p({{0, 0, 1024, 768}});
    p.Desk().SetMonitorDpi(0, c.Dpi);
    p.Desk().TextHeight = 0;
    TTestForm* form = nullptr;
    p.Run([&] {
      CreateTestForm(form, kLabels);
      EXPECT_EQ(form->PixelsPerInch(), c.Dpi);
      EXPECT_EQ(form->Label3->BoundsRect(), c.Fixed);
      EXPECT_EQ(form->Label3->Font().Height, c.FontHeight);
    });
  }
}

// Monitors of 96 and 192 dpi side by side. A form takes the scale of the monitor it shares
// the most area with, at once and from the design's place on; off every monitor, or inside
// another program's window, it keeps the one it has. Back on its first monitor, it is as
// designed again.
TEST(Design, AFormTakesTheScaleOfItsMonitor) {
  // The form is 1024 wide and the monitors meet at x = 1024. Moved to 500, it has 524 on the first
  // and 500 on the second, and keeps 96 dpi. Moved to 600, it has 424 and 600, and takes 192.
  struct Case {
    const char* Name;
    int DesignLeft;
    std::vector<int> MovesTo;  // the form's Left, one after the other
    bool InAnotherWindow;
    int Dpi;
    TRect Fixed;      // Label3: 500,100 300x200 as designed
    TRect AutoSized;  // Label1: '00' at 100,100
  };
  const TRect fixed1{500, 100, 300, 200}, fixed2{1000, 200, 600, 400};
  const TRect auto1{100, 100, 170, 160}, auto2{200, 200, 340, 320};
  const std::vector<Case> cases = {
      {"AsDesigned", 0, {}, false, 96, fixed1, auto1},
      {"DesignedOnTheSecond", 1100, {}, false, 192, fixed2, auto2},
      {"MovedThere", 0, {1024}, false, 192, fixed2, auto2},
      {"MostlyOnTheFirst", 0, {500}, false, 96, fixed1, auto1},
      {"MostlyOnTheSecond", 0, {600}, false, 192, fixed2, auto2},
      {"ThereAndBack", 0, {1024, 0}, false, 96, fixed1, auto1},
      {"ThenOffEveryMonitor", 0, {1024, 5000}, false, 192, fixed2, auto2},
      {"InAnotherProgramsWindow", 0, {1024}, true, 96, fixed1, auto1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Process p({{0, 0, 1024, 768}, {1024, 0, 1024, 768}});
    p.Desk().SetMonitorDpi(1, 192);
    std::string design = kLabels;
    // The first "Left = 0" in kLabels is the form's own, 8 characters long, so the labels keep
    // their places.
    design.replace(design.find("Left = 0"), 8, "Left = " + std::to_string(c.DesignLeft));
    TTestForm* form = nullptr;
    p.Run([&] {
      CreateTestForm(form, design);
      // Done before the moves, so that the move to 1024, which alone would double the scale, is
      // made inside the other window.
      if (c.InAnotherWindow) form->SetParentWindow(0x1234);
      for (int left : c.MovesTo) form->SetLeft(left);
      // The loop has not run, so the scale must have changed within SetLeft or, with no moves,
      // during creation.
      EXPECT_EQ(form->PixelsPerInch(), c.Dpi);
      EXPECT_EQ(form->Label3->BoundsRect(), c.Fixed);
      // Always whole at these two scales: -133 at 96 dpi and -266 at 192, so no rounding comes in.
      EXPECT_EQ(form->Label3->Font().Height, -133 * c.Dpi / 96);
      EXPECT_EQ(form->Label1->BoundsRect(), c.AutoSized);
    });
  }
}
