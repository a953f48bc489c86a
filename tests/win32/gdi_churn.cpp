// gdi-churn.exe: thousands of caption changes and moves on a layered window, each painted at
// once, with the Win32 backend counting the GDI objects it holds. Prints the counts after
// the first hundred changes and at the end, and exits 1 when the count grew.
#include <forms/Forms.h>
#include <forms/Program.h>

#include <Win32Platform.h>
#include <windows.h>

#include <cstdio>
#include <string>

using namespace forms;

namespace {

// Large beside the 100 changes of the first count, so that even a rare leak shows in the second.
constexpr int kChanges = 4000;

constexpr std::string_view kDesign = R"(object ChurnForm: TChurnForm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'GdiChurn'
  ClientHeight = 400
  ClientWidth = 600
  Color = clBlack
  FormStyle = fsStayOnTop
  AlphaBlend = True
  AlphaBlendValue = 200
  Visible = True
  object Label1: TLabel
    Left = 10
    Top = 10
    Caption = ' '
    Font.Color = clTeal
    Font.Height = -133
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    Alignment = taCenter
  end
  object Timer1: TTimer
    Interval = 10
    OnTimer = Timer1Timer
  end
end
)";

int afterFirstHundred = -1;
int atTheEnd = -1;

class TChurnForm : public TForm {
 public:
  using TForm::TForm;
  static const TFormDesign<TChurnForm>& Design() {
    // Binds the names in the design text to members: the objects to their pointers, and the
    // OnTimer name to its handler. A name changed in kDesign has to change here too.
    static const TFormDesign<TChurnForm> design("TChurnForm", kDesign,
                                                {{"Label1", &TChurnForm::Label1}, {"Timer1", &TChurnForm::Timer1}},
                                                {{"Timer1Timer", &TChurnForm::Timer1Timer}});
    return design;
  }

  TLabel* Label1 = nullptr;
  TTimer* Timer1 = nullptr;

  void Timer1Timer(TObject*) {
    // Disabled first so that a later tick cannot start the loop again; the whole test runs inside
    // this one call.
    Timer1->SetEnabled(false);
    // Found by its title, which must match the form's Caption in kDesign.
    const HWND window = FindWindowA(nullptr, "GdiChurn");
    for (int i = 1; i <= kChanges; ++i) {
      // Gives captions of varying length and digits: i = 1 gives 7919, i = 13 gives 102947 %
      // 100000 = 2947.
      Label1->SetCaption(std::to_string(i * 7919 % 100000));
      Label1->SetBounds({i * 37 % 300, i * 53 % 200, Label1->Width(), Label1->Height()});
      // Stays within 100 to 199, so it fits a BYTE and differs from one pass to the next.
      SetAlphaBlendValue(static_cast<BYTE>(100 + i % 100));
      // Paints the pending region now; otherwise the invalidations would merge and few of the
      // changes would be drawn.
      RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW);
      if (i == 100) afterFirstHundred = Win32Platform::LiveGdiObjects();
    }
    atTheEnd = Win32Platform::LiveGdiObjects();
    Application->Terminate();
  }
};

TChurnForm* ChurnForm = nullptr;

void MainBlock() {
  Application->CreateForm(ChurnForm);
  Application->Run();
}

}  // namespace

int main() {
  {
    // The inner scope destroys the platform before the last count is taken, so that count covers
    // what its teardown released.
    Win32Platform platform;
    RunProgram(platform, TProgram{{}, MainBlock});
  }
  std::printf("live GDI objects after 100 changes: %d, after %d: %d, after the end: %d\n", afterFirstHundred,
              kChanges, atTheEnd, Win32Platform::LiveGdiObjects());
  // The two counts must be equal, and above 0, which also fails a run whose timer never fired and
  // left both at -1.
  return afterFirstHundred > 0 && atTheEnd == afterFirstHundred && Win32Platform::LiveGdiObjects() == 0 ? 0 : 1;
}
