// The primary window, on monitor 0. It owns every timer: the clock text, the fade-in and
// fade-out, and the relocation of the clock.
#pragma once

#include <forms/Forms.h>
#include <forms/SysUtils.h>

#include <cstdint>
#include <string>

class TForm1 : public forms::TForm {
 public:
  using TForm::TForm;
  static const forms::TFormDesign<TForm1>& Design();

  forms::TLabel* Label1 = nullptr;            // time
  forms::TTimer* Timer1 = nullptr;            // clock text
  forms::TLabel* Label2 = nullptr;            // date
  forms::TTimer* Timer2blender = nullptr;     // fade-in
  forms::TTimer* Timer3blenderaus = nullptr;  // fade-out
  forms::TLabel* Label3 = nullptr;            // brand
  forms::TTimer* Timer4 = nullptr;            // relocation

  void FormCreate(forms::TObject* Sender);
  void FormShow(forms::TObject* Sender);
  void FormClick(forms::TObject* Sender);
  void FormDeactivate(forms::TObject* Sender);
  void FormKeyDown(forms::TObject* Sender, forms::WORD& Key, forms::TShiftState Shift);
  void FormKeyPress(forms::TObject* Sender, char& Key);
  void FormMouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void Label1MouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void Label2MouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void Label3MouseMove(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void Timer1Timer(forms::TObject* Sender);
  void Timer2blenderTimer(forms::TObject* Sender);
  void Timer3blenderausTimer(forms::TObject* Sender);
  void Timer4Timer(forms::TObject* Sender);

 private:
  std::int64_t shownSecond_ = -1;  // of the local time the texts show
};

extern TForm1* Form1;

// The decimal text of Value, with a "0" in front when it has one digit only.
std::string TwoDigits(forms::WORD Value);

// What every face of the clock shows: "hh:mm:ss" and "Wd dd.mm.yy" (weekday "So" to "Sa").
std::string TimeText(forms::TDateTime Now);
std::string DateText(forms::TDateTime Now);
