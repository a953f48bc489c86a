// The secondary window, on monitor 1 when there is one. It has no timers: Form1's handlers
// drive it, and its input starts Form1's fade-out.
#pragma once

#include <forms/Forms.h>

class TForm2 : public forms::TForm {
 public:
  using TForm::TForm;
  static const forms::TFormDesign<TForm2>& Design();

  forms::TLabel* Label3 = nullptr;  // time
  forms::TLabel* Label4 = nullptr;  // date
  forms::TLabel* Label1 = nullptr;  // brand

  void FormShow(forms::TObject* Sender);
  void FormClick(forms::TObject* Sender);
  void FormDeactivate(forms::TObject* Sender);
  void FormKeyDown(forms::TObject* Sender, forms::WORD& Key, forms::TShiftState Shift);
  void FormKeyPress(forms::TObject* Sender, char& Key);
  void FormMouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void Label3MouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void Label4MouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void Label1MouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
};

extern TForm2* Form2;
