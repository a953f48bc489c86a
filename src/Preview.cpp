/*
 * Runs the clock as a small program inside a host window. RunPreview records the host, and the
 * main block creates the form, whose FormCreate attaches it there and shrinks the fonts. From then
 * on one timer handler refreshes the text and the other moves the labels.
 */
#include "Preview.h"

#include <forms/SysUtils.h>

#include <algorithm>
#include <cmath>

#include "ClockFace.h"
#include "Resources.h"
#include "Unit1.h"

using namespace forms;

TPreviewForm* PreviewForm = nullptr;

namespace {

struct Host {
  THandle Window = 0;
  int Width = 0;
  int Height = 0;
};
Host PreviewHost;

// Letters smaller than this are no longer letters.
constexpr int kSmallestFont = 6;

// The label's font scaled by the preview's width against monitor 0's.
void ScaleFont(TLabel& label, int previewWidth, int monitorWidth) {
  TFont font = label.Font();
  const double scale = monitorWidth > 0 ? static_cast<double>(previewWidth) / monitorWidth : 1.0;
  // At a scale of 0.08 a height of -96 becomes -8, while -48 would round to 4 and is raised to 6;
  // the sign is kept.
  const int height = std::max(static_cast<int>(std::lround(std::abs(font.Height) * scale)), kSmallestFont);
  font.Height = font.Height < 0 ? -height : height;
  label.SetFont(font);
}

void MainBlock() {
  Application->Initialize();
  Application->CreateForm(PreviewForm);
  Application->Run();
}

const TProgram Preview{{}, MainBlock};

}  // namespace

const TFormDesign<TPreviewForm>& TPreviewForm::Design() {
  static const TFormDesign<TPreviewForm> design(
      "TPreviewForm", resources::Preview_dfm,
      {{"Label1", &TPreviewForm::Label1},
       {"Label2", &TPreviewForm::Label2},
       {"Timer1", &TPreviewForm::Timer1},
       {"Timer2", &TPreviewForm::Timer2}},
      {{"FormCreate", &TPreviewForm::FormCreate},
       {"FormShow", &TPreviewForm::FormShow},
       {"Timer1Timer", &TPreviewForm::Timer1Timer},
       {"Timer2Timer", &TPreviewForm::Timer2Timer}});
  return design;
}

void TPreviewForm::FormCreate(TObject*) {
  // Comes before the bounds, because a form with a parent window is not rescaled to a monitor's
  // DPI when it moves.
  SetParentWindow(PreviewHost.Window);
  SetLeft(0);
  SetTop(0);
  SetClientWidth(PreviewHost.Width);
  SetClientHeight(PreviewHost.Height);
  const int monitorWidth = Screen->MonitorCount() > 0 ? Screen->Monitors(0)->Width() : PreviewHost.Width;
  ScaleFont(*Label1, PreviewHost.Width, monitorWidth);
  ScaleFont(*Label2, PreviewHost.Width, monitorWidth);
}

void TPreviewForm::FormShow(TObject*) {
  // Text first: placing the labels depends on their sizes, which an auto-sized label takes from
  // its text.
  Timer1Timer(this);
  Timer2Timer(this);
}

void TPreviewForm::Timer1Timer(TObject*) {
  const TDateTime now = Now();
  Label1->SetCaption(TimeText(now));
  Label2->SetCaption(DateText(now));
}

void TPreviewForm::Timer2Timer(TObject*) {
  StirRandom();
  PlaceClock(*this, *Label1, *Label2);
}

int RunPreview(Platform& platform, THandle host, int width, int height) {
  // Must be set before the program runs, since FormCreate reads it.
  PreviewHost = {host, width, height};
  return RunProgram(platform, Preview);
}
