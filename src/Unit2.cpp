/*
 * Passes input from the window on monitor 1 to the same wake and fade-out functions that Form1
 * uses, so either window can end the display. FormShow gives CoverMonitor the labels and the mouse
 * start point, and the mouse handlers later pass that point to WakeOnMouseMove with each new
 * position. Captions and transparency are not changed here; Form1's timers do that through Form2.
 */
#include "Unit2.h"

#include "Display.h"
#include "Resources.h"

using namespace forms;

TForm2* Form2 = nullptr;

namespace {
int StartMouseX = 0;
int StartMouseY = 0;
}  // namespace

const TFormDesign<TForm2>& TForm2::Design() {
  static const TFormDesign<TForm2> design(
      "TForm2", resources::Unit2_dfm,
      {{"Label3", &TForm2::Label3}, {"Label4", &TForm2::Label4}, {"Label1", &TForm2::Label1}},
      {{"FormShow", &TForm2::FormShow},
       {"FormClick", &TForm2::FormClick},
       {"FormDeactivate", &TForm2::FormDeactivate},
       {"FormKeyDown", &TForm2::FormKeyDown},
       {"FormKeyPress", &TForm2::FormKeyPress},
       {"FormMouseMove", &TForm2::FormMouseMove},
       {"Label3MouseMove", &TForm2::Label3MouseMove},
       {"Label4MouseMove", &TForm2::Label4MouseMove},
       {"Label1MouseMove", &TForm2::Label1MouseMove}});
  return design;
}

// The labels go in as time, date and brand. Form1 passes Label1, Label2 and Label3 for the same
// three roles, so the numbers do not match between the forms.
void TForm2::FormShow(TObject*) { CoverMonitor(*this, 1, StartMouseX, StartMouseY, *Label3, *Label4, *Label1); }

void TForm2::FormClick(TObject*) {
  CloseDisplay();
  StartFadeOut();
}

void TForm2::FormDeactivate(TObject*) { StartFadeOut(); }

void TForm2::FormKeyDown(TObject*, WORD&, TShiftState) { StartFadeOut(); }

void TForm2::FormKeyPress(TObject*, char&) { StartFadeOut(); }

void TForm2::FormMouseMove(TObject*, TShiftState, int X, int Y) { WakeOnMouseMove(StartMouseX, StartMouseY, X, Y); }

void TForm2::Label3MouseMove(TObject*, TShiftState, int X, int Y) {
  WakeOnMouseMove(StartMouseX, StartMouseY, X + Label3->Left(), Y + Label3->Top());
}

void TForm2::Label4MouseMove(TObject*, TShiftState, int X, int Y) {
  WakeOnMouseMove(StartMouseX, StartMouseY, X + Label4->Left(), Y + Label4->Top());
}

void TForm2::Label1MouseMove(TObject*, TShiftState, int X, int Y) {
  WakeOnMouseMove(StartMouseX, StartMouseY, X + Label1->Left(), Y + Label1->Top());
}
