// Desks whose monitors have different scales: each form draws its labels at its own monitor's
// scale, relocation keeps them inside that monitor, and the mouse counts in device pixels.
#include <forms/Forms.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ProgramChecks.h"
#include "SimRun.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace velumo_test;
using forms::TForm;
using forms::TLabel;
using forms::TRect;

namespace {

struct Monitor {
  TRect Rect;
  int Dpi;
};

void Arrange(SimRun& run, const std::vector<Monitor>& monitors) {
  for (std::size_t i = 0; i < monitors.size(); ++i) run.Desk().SetMonitorDpi(i, monitors[i].Dpi);
}

std::vector<TRect> Rects(const std::vector<Monitor>& monitors) {
  std::vector<TRect> rects;
  for (const Monitor& m : monitors) rects.push_back(m.Rect);
  return rects;
}

// The sim's clock font is 160 high per 133 of character height.
int LineHeight(int fontHeight) { return static_cast<int>(std::lround(160.0 * std::abs(fontHeight) / 133)); }

// Empty when both labels lie inside the monitor's client area, 10 pixels from each edge.
std::string Outside(const TRect& monitor, const TLabel& time, const TLabel& date) {
  std::ostringstream out;
  for (const TLabel* l : {&time, &date}) {
    if (l->Left() < 10 || l->Top() < 10 || l->Left() + l->Width() > monitor.Width - 10 ||
        l->Top() + l->Height() > monitor.Height - 10) {
      out << l->Name() << " at " << l->Left() << "," << l->Top() << " " << l->Width() << "x" << l->Height() << " ";
    }
  }
  return out.str();
}

struct FormLook {
  int FontHeight;  // of every label
  TRect Brand;     // the brand label during the fade-in
};

struct MixedCase {
  const char* Name;
  std::vector<Monitor> Monitors;
  FormLook Form1, Form2;
};
void PrintTo(const MixedCase& c, std::ostream* os) { *os << c.Name; }

class MixedScales : public testing::TestWithParam<MixedCase> {};

// The desk's own scale is the first monitor's; a form on a monitor of another scale draws at
// that one's: -133 * 1.5 = -199.5 -> -200, its brand label 200 * 1.5 high, centred on it.
TEST_P(MixedScales, EachFormDrawsAtItsMonitorsScale) {
  const MixedCase& c = GetParam();
  SimRun run(Rects(c.Monitors));
  Arrange(run, c.Monitors);
  auto forms = [] {
    return std::vector<std::pair<TForm*, std::vector<TLabel*>>>{{Form1, {Form1->Label1, Form1->Label2, Form1->Label3}},
                                                                {Form2, {Form2->Label3, Form2->Label4, Form2->Label1}}};
  };
  const FormLook looks[] = {c.Form1, c.Form2};
  run.At(199, [&] {
    const auto all = forms();
    for (int i = 0; i < 2; ++i) {
      const auto& [form, labels] = all[i];
      SCOPED_TRACE(form->Name());
      EXPECT_EQ(form->BoundsRect(), c.Monitors[i].Rect);
      EXPECT_EQ(form->PixelsPerInch(), c.Monitors[i].Dpi);
      for (const TLabel* label : labels) EXPECT_EQ(label->Font().Height, looks[i].FontHeight) << label->Name();
      EXPECT_EQ(labels[2]->BoundsRect(), looks[i].Brand);
    }
  });
  // After the fade-in and over two hours of relocations: the time and date in their font's
  // height, inside their monitor.
  int checks = 0;
  for (double at = 1000; at < 2 * 3600 * 1000; at += 60000) {
    run.At(at, [&] {
      ++checks;
      const auto all = forms();
      for (int i = 0; i < 2; ++i) {
        const auto& [form, labels] = all[i];
        ASSERT_TRUE(labels[0]->Visible());
        EXPECT_EQ(labels[0]->Height(), LineHeight(looks[i].FontHeight)) << form->Name();
        EXPECT_EQ(Outside(c.Monitors[i].Rect, *labels[0], *labels[1]), "")
            << form->Name() << " at " << run.Desk().Now();
      }
    });
  }
  EXPECT_EQ(run.Run(2 * 3600 * 1000), std::nullopt);
  EXPECT_EQ(checks, 120);
}

INSTANTIATE_TEST_SUITE_P(program, MixedScales,
                         testing::Values(MixedCase{"OneAndTwo",
                                                   {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 1920, 1080}, 192}},
                                                   {-133, {0, 440, 1920, 200}},
                                                   {-266, {0, 340, 1920, 400}}},
                                         MixedCase{"OneAndOneAndAHalfToTheLeft",
                                                   {{{0, 0, 1280, 1024}, 96}, {{-1600, 300, 1600, 900}, 144}},
                                                   {-133, {0, 412, 1280, 200}},
                                                   {-200, {0, 300, 1600, 300}}},
                                         MixedCase{"TwoAndOne",
                                                   {{{0, 0, 2560, 1600}, 192}, {{2560, 0, 1024, 768}, 96}},
                                                   {-266, {0, 600, 2560, 400}},
                                                   {-133, {0, 284, 1024, 200}}}),
                         ByName());

struct WakeCase {
  const char* Name;
  int Dx, Dy;
  bool FadesOut;
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.Name; }

class WakeOnAScaledMonitor : public testing::TestWithParam<WakeCase> {};

// The wake threshold is 20 device pixels on a 2x monitor too, not 20 of the design's.
TEST_P(WakeOnAScaledMonitor, CountsDevicePixels) {
  const WakeCase& c = GetParam();
  const std::vector<Monitor> desk = {{{0, 0, 1024, 768}, 96}, {{1024, 0, 2048, 1536}, 192}};
  SimRun run(Rects(desk));
  Arrange(run, desk);
  run.Move(200, 2, 600, 500);
  run.Move(201, 2, 600 + c.Dx, 500 + c.Dy);
  bool fading = false;
  run.At(202, [&] { fading = Form1->Timer3blenderaus->Enabled(); });
  run.Run(1000);
  EXPECT_EQ(fading, c.FadesOut);
}

INSTANTIATE_TEST_SUITE_P(program, WakeOnAScaledMonitor,
                         testing::Values(WakeCase{"Twenty", 20, 20, false}, WakeCase{"TwentyOne", 21, 0, true},
                                         WakeCase{"MinusTwentyOne", 0, -21, true}),
                         ByName());

// A monitor's scale set while the clock runs: the form on it rescales its labels and keeps
// covering the monitor exactly; the other form is left as it is; the next relocation keeps
// the larger labels inside.
TEST(program, AScaleChangedWhileRunningRescalesTheFormOnThatMonitor) {
  const std::vector<TRect> desk = {{0, 0, 1024, 768}, {1024, 0, 1920, 1080}};
  SimRun run(desk);
  run.At(2000, [&] { run.Platform().ScaleMonitor(1, 192); });
  run.At(2001, [&] {
    EXPECT_EQ(Form2->BoundsRect(), desk[1]);
    EXPECT_EQ(Form2->Label3->Font().Height, -266);
    EXPECT_EQ(Form2->Label4->Height(), LineHeight(-266));
    EXPECT_EQ(Form2->Label1->Font().Height, -266);
    EXPECT_EQ(Form1->Label1->Font().Height, -133);
  });
  run.At(301000, [&] {
    EXPECT_EQ(Form2->Label3->Font().Height, -266);
    EXPECT_EQ(Outside(desk[1], *Form2->Label3, *Form2->Label4), "");
  });
  EXPECT_EQ(run.Run(302000), std::nullopt);
}

}  // namespace
