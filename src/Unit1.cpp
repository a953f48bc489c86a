#include "Unit1.h"

#include <forms/Dialogs.h>
#include <forms/SysUtils.h>
#include <forms/System.h>

#include <algorithm>
#include <cstdlib>

#include "Display.h"
#include "Resources.h"
#include "Unit2.h"

using namespace forms;

TForm1* Form1 = nullptr;

namespace {

int StartMouseX = 0;
int StartMouseY = 0;

constexpr const char* kWeekdays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Re-draws of the two tops before giving up on chance: a monitor too short for both labels
// would otherwise keep the loop going for ever.
constexpr int kMaxSeparationDraws = 1000;

// Years from 2000 on count from 2000 ("09", "100"); earlier ones show their last two digits.
WORD YearOfCentury(WORD year) { return year >= 2000 ? static_cast<WORD>(year - 2000) : static_cast<WORD>(year % 100); }

// A random top or left edge for a label of the given size, 10 pixels or more inside the
// monitor's extent; a label that does not fit goes to 10.
int RandomPlace(int extent, int size) { return Random(std::max(extent - size - 20, 0)) + 10; }

bool TooClose(const TLabel& time, const TLabel& date) {
  return std::abs(time.Top() - date.Top()) < time.Height() + date.Height() / 2.0;
}

void DrawTops(const TMonitor& monitor, TLabel& time, TLabel& date) {
  time.SetTop(RandomPlace(monitor.Height(), time.Height()));
  date.SetTop(RandomPlace(monitor.Height(), date.Height()));
}

// Puts the time and date labels at random places on a monitor, the date far enough above or
// below the time not to overlap it.
void PlaceClock(const TMonitor& monitor, TLabel& time, TLabel& date) {
  DrawTops(monitor, time, date);
  time.SetLeft(RandomPlace(monitor.Width(), time.Width()));
  date.SetLeft(RandomPlace(monitor.Width(), date.Width()));
  for (int draws = 0; TooClose(time, date); ++draws) {
    if (draws == kMaxSeparationDraws) {
      // The monitor is too short to part them: put the date as far from the time as it allows.
      const int highest = 10;
      const int lowest = std::max(monitor.Height() - date.Height() - 11, highest);
      date.SetTop(std::abs(lowest - time.Top()) > std::abs(highest - time.Top()) ? lowest : highest);
      return;
    }
    DrawTops(monitor, time, date);
  }
}

}  // namespace

const TFormDesign<TForm1>& TForm1::Design() {
  static const TFormDesign<TForm1> design(
      "TForm1", resources::Unit1_dfm,
      {{"Label1", &TForm1::Label1},
       {"Timer1", &TForm1::Timer1},
       {"Label2", &TForm1::Label2},
       {"Timer2blender", &TForm1::Timer2blender},
       {"Timer3blenderaus", &TForm1::Timer3blenderaus},
       {"Label3", &TForm1::Label3},
       {"Timer4", &TForm1::Timer4}},
      {{"FormCreate", &TForm1::FormCreate},
       {"FormShow", &TForm1::FormShow},
       {"FormClick", &TForm1::FormClick},
       {"FormKeyDown", &TForm1::FormKeyDown},
       {"FormKeyPress", &TForm1::FormKeyPress},
       {"FormMouseMove", &TForm1::FormMouseMove},
       {"Label1MouseMove", &TForm1::Label1MouseMove},
       {"Label2MouseMove", &TForm1::Label2MouseMove},
       {"Label3MouseMove", &TForm1::Label3MouseMove},
       {"Timer1Timer", &TForm1::Timer1Timer},
       {"Timer2blenderTimer", &TForm1::Timer2blenderTimer},
       {"Timer3blenderausTimer", &TForm1::Timer3blenderausTimer},
       {"Timer4Timer", &TForm1::Timer4Timer}});
  return design;
}

std::string TwoDigits(WORD Value) {
  const std::string text = std::to_string(Value);
  return text.size() == 1 ? "0" + text : text;
}

void TForm1::FormCreate(TObject*) {
  if (SecondMonitor()) Application->CreateForm(Form2);
}

void TForm1::FormShow(TObject*) { CoverMonitor(*Form1, 0, StartMouseX, StartMouseY, *Label1, *Label2, *Label3); }

void TForm1::FormClick(TObject*) {
  CloseDisplay();
  StartFadeOut();
}

void TForm1::FormKeyDown(TObject*, WORD&, TShiftState) { StartFadeOut(); }

void TForm1::FormKeyPress(TObject*, char&) {
  ShowMessage("FormKeyPress");
  StartFadeOut();
}

void TForm1::FormMouseMove(TObject*, TShiftState, int X, int Y) { WakeOnMouseMove(StartMouseX, StartMouseY, X, Y); }

void TForm1::Label1MouseMove(TObject*, TShiftState, int X, int Y) {
  WakeOnMouseMove(StartMouseX, StartMouseY, X + Label1->Left(), Y + Label1->Top());
}

void TForm1::Label2MouseMove(TObject*, TShiftState, int X, int Y) {
  WakeOnMouseMove(StartMouseX, StartMouseY, X + Label2->Left(), Y + Label2->Top());
}

void TForm1::Label3MouseMove(TObject*, TShiftState, int X, int Y) {
  WakeOnMouseMove(StartMouseX, StartMouseY, X + Label3->Left(), Y + Label3->Top());
}

void TForm1::Timer1Timer(TObject*) {
  const TDateTime now = Now();
  WORD hour, minute, second, millisecond;
  DecodeTime(now, hour, minute, second, millisecond);
  WORD year, month, day;
  DecodeDate(now, year, month, day);
  const WORD weekday = DayOfWeek(now);

  Label1->SetCaption(TwoDigits(hour) + ":" + TwoDigits(minute) + ":" + TwoDigits(second));
  Label2->SetCaption(std::string(kWeekdays[weekday - 1]) + " " + TwoDigits(day) + "." + TwoDigits(month) + "." +
                     TwoDigits(YearOfCentury(year)));
  if (SecondMonitor()) {
    Form2->Label3->SetCaption(Label1->Caption());
    Form2->Label4->SetCaption(Label2->Caption());
  }
}

void TForm1::Timer2blenderTimer(TObject*) {
  const BYTE a = Form1->AlphaBlendValue();
  if (a < 240) {
    Form1->SetAlphaBlendValue(static_cast<BYTE>(a + 5));
    if (SecondMonitor()) Form2->SetAlphaBlendValue(static_cast<BYTE>(Form2->AlphaBlendValue() + 5));
    return;
  }
  Timer4->SetInterval(300000);
  Timer2blender->SetEnabled(false);
  Label1->SetVisible(true);
  Label2->SetVisible(true);
  Label3->SetVisible(false);
  if (SecondMonitor()) {
    Form2->Label3->SetVisible(true);
    Form2->Label4->SetVisible(true);
    Form2->Label1->SetVisible(false);
  }
}

void TForm1::Timer3blenderausTimer(TObject*) {
  Timer2blender->SetEnabled(false);
  Form1->SetCursor(crArrow);
  Label1->SetCursor(crArrow);
  Label2->SetCursor(crArrow);
  Label3->SetCursor(crArrow);
  if (SecondMonitor()) {
    Form2->SetCursor(crArrow);
    Form2->Label3->SetCursor(crArrow);
    Form2->Label4->SetCursor(crArrow);
    Form2->Label1->SetCursor(crArrow);
  }
  const BYTE a = Form1->AlphaBlendValue();
  if (a > 50) {
    Form1->SetAlphaBlendValue(static_cast<BYTE>(a - 50));
    if (SecondMonitor()) Form2->SetAlphaBlendValue(static_cast<BYTE>(Form2->AlphaBlendValue() - 50));
    return;
  }
  CloseDisplay();
}

void TForm1::Timer4Timer(TObject*) {
  WORD hour, minute, second, millisecond;
  DecodeTime(Now(), hour, minute, second, millisecond);
  for (int stir = 0; stir <= second; ++stir) Random();
  PlaceClock(*Screen->Monitors(0), *Label1, *Label2);
  if (SecondMonitor()) PlaceClock(*Screen->Monitors(1), *Form2->Label3, *Form2->Label4);
}
