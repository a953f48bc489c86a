/*
 * Drives the whole display from timer ticks and input events, on Form1 and, while there is a
 * second monitor, on Form2 too. The fade-in raises the opacity step by step, then swaps the brand
 * text for the time and date and sets the pace of their relocation. Keys, a lost focus and a large
 * enough mouse move lead to the fade-out, which lowers the opacity and then closes the display; a
 * click closes it directly. Both fades work on the same opacity value, so the fade-out has to stop
 * the fade-in first.
 */
#include "Unit1.h"

#include <forms/Dialogs.h>
#include <forms/SysUtils.h>
#include <forms/System.h>

#include <charconv>

#include "ClockFace.h"
#include "Display.h"
#include "Resources.h"
#include "Unit2.h"

using namespace forms;

TForm1* Form1 = nullptr;

namespace {

// The mouse reference in Form1's own coordinates, shared by the form's and its labels' mouse
// handlers.
int StartMouseX = 0;
int StartMouseY = 0;

constexpr const char* kWeekdays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// Years from 2000 on count from 2000 ("09", "100"); earlier ones show their last two digits.
WORD YearOfCentury(WORD year) { return year >= 2000 ? static_cast<WORD>(year - 2000) : static_cast<WORD>(year % 100); }

}  // namespace

const TFormDesign<TForm1>& TForm1::Design() {
  static const TFormDesign<TForm1> design("TForm1", resources::Unit1_dfm,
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
                                           {"FormDeactivate", &TForm1::FormDeactivate},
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
  // Five digits at most, after room for the "0" a lone one gets.
  char text[6] = {'0'};
  // The digits go in from text + 1: 7 ends at text + 2, so the "0" in front is kept ("07"); 12
  // ends at text + 3 and starts after it ("12"). 65535 just fills the array; no terminating zero
  // is needed, as the string is made from two pointers.
  char* const end = std::to_chars(text + 1, text + sizeof text, Value).ptr;
  return std::string(end - text == 2 ? text : text + 1, end);
}

// Appended piece by piece, without the temporaries of a chain of +: the texts are made ten
// times a second.
std::string TimeText(TDateTime Now) {
  WORD hour, minute, second, millisecond;
  DecodeTime(Now, hour, minute, second, millisecond);
  std::string text = TwoDigits(hour);
  text += ':';
  text += TwoDigits(minute);
  text += ':';
  text += TwoDigits(second);
  return text;
}

std::string DateText(TDateTime Now) {
  WORD year, month, day;
  DecodeDate(Now, year, month, day);
  // DayOfWeek counts from 1 for Sunday: a Friday is 6, so index 5, "Fr".
  std::string text = kWeekdays[DayOfWeek(Now) - 1];
  text += ' ';
  text += TwoDigits(day);
  text += '.';
  text += TwoDigits(month);
  text += '.';
  text += TwoDigits(YearOfCentury(year));
  return text;
}

void TForm1::FormCreate(TObject*) {
  if (SecondMonitor()) Application->CreateForm(Form2);
}

void TForm1::FormShow(TObject*) { CoverMonitor(*Form1, 0, StartMouseX, StartMouseY, *Label1, *Label2, *Label3); }

void TForm1::FormClick(TObject*) {
  CloseDisplay();
  StartFadeOut();
}

// Another program took the keyboard and the desk keeps it: give way as a wake input does,
// so that no key goes into a window hidden under the clock.
void TForm1::FormDeactivate(TObject*) { StartFadeOut(); }

void TForm1::FormKeyDown(TObject*, WORD&, TShiftState) { StartFadeOut(); }

void TForm1::FormKeyPress(TObject*, char&) {
  ShowMessage("FormKeyPress");
  StartFadeOut();
}

void TForm1::FormMouseMove(TObject*, TShiftState, int X, int Y) { WakeOnMouseMove(StartMouseX, StartMouseY, X, Y); }

// A label reports the pointer relative to itself, so its position is added: 5 in a label at 300 is
// 305 on the form. Without this, crossing onto a label would look like a jump and wake the
// display.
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
  // The texts are those of a whole second: nine ticks in ten would make and assign the same
  // texts again, to no effect.
  const std::int64_t second = now.Milliseconds / 1000;
  // Tested for a difference, not for a later second, so that a clock set back shows at once. The
  // initial -1 lets the first tick through.
  if (second == shownSecond_) return;
  shownSecond_ = second;
  Label1->SetCaption(TimeText(now));
  Label2->SetCaption(DateText(now));
  if (SecondMonitor()) {
    // Copied, not made anew, so that both monitors show the same second.
    Form2->Label3->SetCaption(Label1->Caption());
    Form2->Label4->SetCaption(Label2->Caption());
  }
}

void TForm1::Timer2blenderTimer(TObject*) {
  const BYTE a = Form1->AlphaBlendValue();
  if (a < 240) {
    // The last step starts from 239 at most and gives 244, so the byte cannot overflow. Form2
    // takes the same steps without a test of its own, here and in the fade-out, and so must start
    // level with Form1.
    Form1->SetAlphaBlendValue(static_cast<BYTE>(a + 5));
    if (SecondMonitor()) Form2->SetAlphaBlendValue(static_cast<BYTE>(Form2->AlphaBlendValue() + 5));
    return;
  }
  // In milliseconds: five minutes between relocations. This part runs once per fade-in, as the
  // timer is switched off next.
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
  // Otherwise its ticks would add opacity back while this timer takes it away.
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
  // From 240 the steps are 190, 140, 90 and 40, and the fifth tick closes the display. At 50 or
  // less nothing more is subtracted, so Form1's byte never wraps below 0.
  if (a > 50) {
    Form1->SetAlphaBlendValue(static_cast<BYTE>(a - 50));
    if (SecondMonitor()) Form2->SetAlphaBlendValue(static_cast<BYTE>(Form2->AlphaBlendValue() - 50));
    return;
  }
  CloseDisplay();
}

void TForm1::Timer4Timer(TObject*) {
  StirRandom();
  // Only the monitor's width and height count here; the labels' places are relative to the window
  // that covers it. Each monitor gets its own draw, so the two clocks need not stand alike.
  PlaceClock(*Screen->Monitors(0), *Label1, *Label2);
  if (SecondMonitor()) PlaceClock(*Screen->Monitors(1), *Form2->Label3, *Form2->Label4);
}
