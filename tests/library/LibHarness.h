// Drives the window library directly: a small form class whose design each test writes
// inline, a process on a simulated desk that runs a main block given as a lambda, and a
// log of every event the form's handlers saw.
#pragma once

#include <forms/Forms.h>
#include <forms/Observer.h>
#include <forms/SysUtils.h>

#include <SimPlatform.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DefaultStart.h"
#include "Printers.h"

namespace libtest {

// Events as "<sender>.<event> <details>", oldest first.
std::vector<std::string>& Log();

// Called from the handlers, when set, after the event is logged.
struct Hooks {
  std::function<void(forms::TObject* sender)> OnCreate;
  std::function<void(forms::TObject* sender)> OnTimer;
};
Hooks& TheHooks();

class TTestForm : public forms::TForm {
 public:
  using TForm::TForm;
  // The design read by the next CreateForm is NextDesign at the time of that call.
  static const forms::TFormDesign<TTestForm>& Design();
  static std::string NextDesign;

  forms::TLabel* Label1 = nullptr;
  forms::TLabel* Label2 = nullptr;
  forms::TLabel* Label3 = nullptr;
  forms::TTimer* Timer1 = nullptr;
  forms::TTimer* Timer2 = nullptr;

  void FormCreate(forms::TObject* Sender);
  void FormShow(forms::TObject* Sender);
  void Clicked(forms::TObject* Sender);
  void FormKeyDown(forms::TObject* Sender, forms::WORD& Key, forms::TShiftState Shift);
  void FormKeyPress(forms::TObject* Sender, char& Key);
  void MouseMoved(forms::TObject* Sender, forms::TShiftState Shift, int X, int Y);
  void TimerTimer(forms::TObject* Sender);
};

// Counts what the application reports to a trace.
struct CountingObserver final : forms::TApplicationObserver {
  int FormsLoaded = 0, FormBounds = 0, Alpha = 0, Labels = 0, Cursors = 0, Timers = 0, Boxes = 0, BoxesClosed = 0,
      Closed = 0;
  void FormLoaded(const forms::TForm&) override { ++FormsLoaded; }
  void FormBoundsChanged(const forms::TForm&) override { ++FormBounds; }
  void AlphaChanged(const forms::TForm&) override { ++Alpha; }
  void LabelChanged(const forms::TLabel&) override { ++Labels; }
  void CursorChanged(const forms::TForm&, const forms::TControl&) override { ++Cursors; }
  void TimerChanged(const forms::TTimer&) override { ++Timers; }
  void MessageBoxShown(std::string_view, std::string_view) override { ++Boxes; }
  void MessageBoxClosed() override { ++BoxesClosed; }
  void FormClosed(const forms::TForm&) override { ++Closed; }
};

// One simulated process on its own desk (1024 × 768 unless told otherwise).
class Process {
 public:
  explicit Process(std::vector<forms::TRect> monitors = {{0, 0, 1024, 768}},
                   forms::TDateTime start = velumo_sim::DefaultStart());
  ~Process();

  forms::sim::Desk& Desk() { return desk_; }
  forms::sim::SimPlatform& Platform() { return *platform_; }

  // Runs f inside the event loop at `ms` virtual milliseconds.
  void At(double ms, std::function<void()> f);
  // Runs main as the program's main block, stopping the loop at stopMs if it still runs, and
  // returns the exit code. Clears the log before and the hooks after. Once per process: a
  // simulated process whose loop has ended stays ended.
  int Run(std::function<void()> main, double stopMs = 10'000, forms::TApplicationObserver* observer = nullptr);
  // Runs the usual main block: one TTestForm read from design, then the application's loop.
  int RunForm(TTestForm*& form, const std::string& design, double stopMs = 10'000,
              forms::TApplicationObserver* observer = nullptr);

  // The simulated window of a form; the form must have been shown.
  forms::sim::SimWindow& Window(const forms::TForm& form);
  double NowMs() const;

  // A user at the desk, in client coordinates of the form.
  void Move(const forms::TForm& form, int x, int y);
  void Press(const forms::TForm& form, int x, int y, forms::TMouseButton button = forms::TMouseButton::mbLeft);
  void Release(const forms::TForm& form, int x, int y, forms::TMouseButton button = forms::TMouseButton::mbLeft);
  void Key(const std::string& name);

 private:
  forms::sim::Desk desk_;
  std::optional<forms::sim::SimPlatform> platform_;
};

// The process running now, for handlers that log the virtual time.
Process& Current();

// Creates a TTestForm from the given design text.
TTestForm* CreateTestForm(TTestForm*& ref, const std::string& design);

}  // namespace libtest
