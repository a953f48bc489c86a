// The screensaver's preview: a live miniature of the clock inside a window of another
// program (the Screen Saver Settings dialog's little screen). It shows the time and date as
// the display does, scaled to the preview as the preview is to monitor 0, and moves them to
// random places as the display does; it takes no input, leaves the pointer alone, keeps no
// guard, and ends when its host window goes.
#pragma once

#include <forms/Forms.h>
#include <forms/Program.h>

class TPreviewForm : public forms::TForm {
 public:
  using TForm::TForm;
  static const forms::TFormDesign<TPreviewForm>& Design();

  forms::TLabel* Label1 = nullptr;  // time
  forms::TLabel* Label2 = nullptr;  // date
  forms::TTimer* Timer1 = nullptr;  // clock text
  forms::TTimer* Timer2 = nullptr;  // relocation

  void FormCreate(forms::TObject* Sender);
  void FormShow(forms::TObject* Sender);
  void Timer1Timer(forms::TObject* Sender);
  void Timer2Timer(forms::TObject* Sender);
};

extern TPreviewForm* PreviewForm;

// Runs the preview inside the native window `host`, whose client area is width x height, and
// returns the exit code.
int RunPreview(forms::Platform& platform, forms::THandle host, int width, int height);
