// Both window designs, as the program loads them: every value the windows are built from.
#include <forms/Forms.h>

#include <Velumo.h>
#include <gtest/gtest.h>

#include <map>

#include "SimRun.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace forms;

namespace {

// One expected label. Only the values that differ between labels have a column; font, colour,
// alignment and cursor are the same for all six and stand in CheckLabels.
struct LabelDesign {
  const char* Form;
  const char* Name;
  TRect Bounds;
  bool AutoSize;
  const char* Caption;
  bool Visible;
};

// Watches each form right after its design is read, before OnCreate and OnShow change it.
class LoadedForms final : public TApplicationObserver {
 public:
  // The name decides the cast, so it must belong to the matching class. The name is recorded as
  // well because a form that never loads would run no checks at all; the test compares the list at
  // the end.
  void FormLoaded(const TForm& form) override {
    if (form.Name() == "Form1") Check(static_cast<const TForm1&>(form));
    if (form.Name() == "Form2") Check(static_cast<const TForm2&>(form));
    loaded.push_back(form.Name());
  }
  void FormBoundsChanged(const TForm&) override {}
  void AlphaChanged(const TForm&) override {}
  void LabelChanged(const TLabel&) override {}
  void CursorChanged(const TForm&, const TControl&) override {}
  void TimerChanged(const TTimer&) override {}
  void MessageBoxShown(std::string_view, std::string_view) override {}
  void MessageBoxClosed() override {}
  void FormClosed(const TForm&) override {}

  std::vector<std::string> loaded;

 private:
  // Checks what both windows have in common; only caption and bounds differ. The bounds are left,
  // top, width and height.
  static void CheckWindow(const TForm& f, const char* caption, TRect bounds) {
    SCOPED_TRACE(f.Name());
    EXPECT_EQ(f.Caption(), caption);
    EXPECT_EQ(f.BorderStyle(), bsNone);
    EXPECT_EQ(f.FormStyle(), fsStayOnTop);
    EXPECT_EQ(f.Color(), clBlack);
    EXPECT_TRUE(f.AlphaBlend());
    // The fade-in counts up from this 0; a higher start would shorten it.
    EXPECT_EQ(f.AlphaBlendValue(), 0);
    EXPECT_EQ(f.Cursor(), crArrow);
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(f.BoundsRect(), bounds);
    EXPECT_EQ(f.Font().Name, "MS Sans Serif");
    // A negative height is that of the characters alone, without the internal leading of the line.
    EXPECT_EQ(f.Font().Height, -11);
    EXPECT_TRUE(f.OnClick && f.OnKeyDown && f.OnKeyPress && f.OnMouseMove && f.OnShow);
  }

  // The fields must come in the order of the form's rows in kLabels, since they are paired by
  // position. For Form2 the first three rows are skipped, and fields 0, 1 and 2 meet Label3,
  // Label4 and Label1.
  static void CheckLabels(const TForm& f, const std::vector<TLabel*>& fields) {
    static const LabelDesign kLabels[] = {
        {"Form1", "Label1", {80, 80, 39, 160}, true, " ", false},
        {"Form1", "Label2", {-16, 352, 39, 160}, true, " ", false},
        {"Form1", "Label3", {0, 224, 772, 200}, false, "velumo.test", true},
        {"Form2", "Label3", {72, 96, 39, 160}, true, " ", false},
        {"Form2", "Label4", {72, 312, 39, 160}, true, " ", false},
        {"Form2", "Label1", {104, 200, 393, 200}, false, "velumo.test", true},
    };
    std::vector<std::string> names;
    for (const TLabel* label : f.Labels()) names.push_back(label->Name());
    std::size_t field = 0;
    for (const LabelDesign& want : kLabels) {
      if (f.Name() != want.Form) continue;
      SCOPED_TRACE(f.Name() + "." + want.Name);
      // A failed ASSERT leaves only this function; it stops the loop before the index runs past
      // the fields.
      ASSERT_LT(field, fields.size());
      const TLabel* l = fields[field++];
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->Name(), want.Name);
      EXPECT_EQ(l->BoundsRect(), want.Bounds);
      EXPECT_EQ(l->AutoSize(), want.AutoSize);
      EXPECT_EQ(l->Caption(), want.Caption);
      EXPECT_EQ(l->Visible(), want.Visible);
      EXPECT_EQ(l->Alignment(), taCenter);
      EXPECT_EQ(l->Color(), clBlack);
      EXPECT_TRUE(l->Transparent());
      EXPECT_EQ(l->Font().Name, "Tahoma");
      EXPECT_EQ(l->Font().Height, -133);
      EXPECT_TRUE(l->Font().Bold);
      EXPECT_EQ(l->Font().Color, clTeal);
      EXPECT_EQ(l->Font().Charset, ANSI_CHARSET);
      EXPECT_EQ(l->Cursor(), crDefault);
      EXPECT_TRUE(l->OnClick && l->OnMouseMove);
    }
    // Finds a field without a row in the table. The next line finds a label in the design that no
    // field stands for, or the reverse.
    EXPECT_EQ(field, fields.size());
    EXPECT_EQ(names.size(), fields.size());
  }

  static void Check(const TForm1& f) {
    CheckWindow(f, "Velumo1", {50, 50, 756, 573});
    EXPECT_TRUE(f.OnCreate);
    CheckLabels(f, {f.Label1, f.Label2, f.Label3});
    // Intervals are in milliseconds. The fade-out starts disabled because it has to wait for wake
    // input. Timer4's 500 holds only until the fade-in ends, when Timer2blenderTimer sets 300000,
    // so the check depends on running at load time.
    const struct {
      const TTimer* Timer;
      const char* Name;
      unsigned Interval;
      bool Enabled;
    } kTimers[] = {{f.Timer1, "Timer1", 100, true},
                   {f.Timer2blender, "Timer2blender", 5, true},
                   {f.Timer3blenderaus, "Timer3blenderaus", 5, false},
                   {f.Timer4, "Timer4", 500, true}};
    for (const auto& want : kTimers) {
      SCOPED_TRACE(want.Name);
      ASSERT_NE(want.Timer, nullptr);
      EXPECT_EQ(want.Timer->Name(), want.Name);
      EXPECT_EQ(want.Timer->Interval(), want.Interval);
      EXPECT_EQ(want.Timer->Enabled(), want.Enabled);
      EXPECT_TRUE(want.Timer->OnTimer);
    }
    // The components in the order the form class declares them.
    std::vector<std::string> order;
    for (const auto& c : f.Components()) order.push_back(c->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"Label1", "Timer1", "Label2", "Timer2blender", "Timer3blenderaus",
                                               "Label3", "Timer4"}));
  }

  static void Check(const TForm2& f) {
    CheckWindow(f, "Velumo2", {1083, 141, 688, 536});
    // Form2's design table names no FormCreate; creating the second window is Form1's task.
    EXPECT_FALSE(f.OnCreate);
    CheckLabels(f, {f.Label3, f.Label4, f.Label1});
  }
};

TEST(Designs, BuildBothWindowsWithEveryDesignValue) {
  // Two monitors are needed, because Form1 creates Form2 only when there is a second one.
  velumo_test::SimRun run({{0, 0, 1024, 768}, {1024, 0, 800, 600}});
  LoadedForms forms;
  // Loading is enough: the checks run in FormLoaded, so the program is stopped at time 0.
  run.At(0, [&] { run.Platform().Stop(); });
  RunProgram(run.Platform(), Velumo, &forms);
  EXPECT_EQ(forms.loaded, (std::vector<std::string>{"Form1", "Form2"}));
}

}  // namespace
