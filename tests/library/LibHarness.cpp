/*
 * Runs a forms program inside a test on a simulated desk and records what its forms are told.
 * Process::Run stores the test's body and itself in file-wide variables, and the library calls the
 * body back through MainBlock. The handlers of TTestForm append lines to Log and then call the
 * optional hooks. A test queues its input with At before Run, since Run returns only when the
 * program has ended. The shared state allows one running Process at a time.
 */
#include "LibHarness.h"

#include <forms/Program.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <stdexcept>

namespace libtest {

namespace {

// Set by Run and cleared by the destructor, not at the end of Run, so Current still works after
// the program has ended.
Process* current = nullptr;
// The program is given the address of a plain function, so the closure with its captures waits
// here for MainBlock.
std::function<void()> mainBody;

void MainBlock() { mainBody(); }

// Gives "?" for a null sender too, since dynamic_cast of null yields null.
std::string NameOf(forms::TObject* sender) {
  if (auto* component = dynamic_cast<forms::TComponent*>(sender)) return component->Name();
  return "?";
}

// The text brings its own leading space, so it can be added straight to a key code: key 65 with
// Shift and Ctrl logs as "KeyDown 65 Shift+Ctrl", and without modifiers nothing follows the code.
std::string ShiftText(forms::TShiftState shift) {
  std::string text;
  auto add = [&](forms::TShiftFlag flag, const char* name) {
    if (!shift.Contains(flag)) return;
    text += text.empty() ? " " : "+";
    text += name;
  };
  add(forms::ssShift, "Shift");
  add(forms::ssAlt, "Alt");
  add(forms::ssCtrl, "Ctrl");
  return text;
}

// Milliseconds as the tests write them: 500, 109.375.
std::string MsText(double ms) {
  char buffer[32];
  // Three decimals keep whole microseconds. They also guarantee a decimal point at which the
  // stripping of zeros stops: "500.000" becomes "500." and then "500", not "5".
  std::snprintf(buffer, sizeof buffer, "%.3f", ms);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

// Cleared at the start of Run, not at its end, so a test can read the lines afterwards.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Run resets the hooks when it ends, so they have to be set anew for each run.
Hooks& TheHooks() {
  static Hooks hooks;
  return hooks;
}

// Carries the design text from CreateTestForm to Design, which takes no arguments.
std::string TTestForm::NextDesign;

const forms::TFormDesign<TTestForm>& TTestForm::Design() {
  // Every form keeps the design it was read from; deques keep their elements in place.
  static std::deque<std::string> texts;
  // Each call adds an entry and none is removed, so references returned earlier stay valid while
  // later forms are created.
  static std::deque<forms::TFormDesign<TTestForm>> designs;
  texts.push_back(NextDesign);
  designs.emplace_back("TTestForm", texts.back(),
                       std::vector<std::pair<std::string_view, forms::TFormDesign<TTestForm>::Field>>{
                           {"Label1", &TTestForm::Label1},
                           {"Label2", &TTestForm::Label2},
                           {"Label3", &TTestForm::Label3},
                           {"Timer1", &TTestForm::Timer1},
                           {"Timer2", &TTestForm::Timer2}},
                       std::vector<std::pair<std::string_view, forms::TFormDesign<TTestForm>::Method>>{
                           {"FormCreate", &TTestForm::FormCreate},
                           {"FormShow", &TTestForm::FormShow},
                           {"Clicked", &TTestForm::Clicked},
                           {"FormKeyDown", &TTestForm::FormKeyDown},
                           {"FormKeyPress", &TTestForm::FormKeyPress},
                           {"MouseMoved", &TTestForm::MouseMoved},
                           {"TimerTimer", &TTestForm::TimerTimer}});
  return designs.back();
}

void TTestForm::FormCreate(forms::TObject* Sender) {
  Log().push_back(NameOf(Sender) + ".Create");
  // Runs after the log line, so whatever the hook logs follows the form's own entry.
  if (TheHooks().OnCreate) TheHooks().OnCreate(Sender);
}

void TTestForm::FormShow(forms::TObject* Sender) { Log().push_back(NameOf(Sender) + ".Show"); }

void TTestForm::Clicked(forms::TObject* Sender) { Log().push_back(NameOf(Sender) + ".Click"); }

void TTestForm::FormKeyDown(forms::TObject* Sender, forms::WORD& Key, forms::TShiftState Shift) {
  Log().push_back(NameOf(Sender) + ".KeyDown " + std::to_string(Key) + ShiftText(Shift));
}

void TTestForm::FormKeyPress(forms::TObject* Sender, char& Key) {
  // Where char is signed, a byte of 228 would otherwise be logged as -28.
  Log().push_back(NameOf(Sender) + ".KeyPress " + std::to_string(static_cast<unsigned char>(Key)));
}

void TTestForm::MouseMoved(forms::TObject* Sender, forms::TShiftState, int X, int Y) {
  Log().push_back(NameOf(Sender) + ".MouseMove " + std::to_string(X) + "," + std::to_string(Y));
}

void TTestForm::TimerTimer(forms::TObject* Sender) {
  Log().push_back(NameOf(Sender) + ".Timer @" + MsText(Current().NowMs()));
  if (TheHooks().OnTimer) TheHooks().OnTimer(Sender);
}

// The platform is built here and not in Run, so that actions can be queued before the program
// starts.
Process::Process(std::vector<forms::TRect> monitors, forms::TDateTime start) : desk_(std::move(monitors), start) {
  platform_.emplace(desk_, 1);
}

Process::~Process() {
  // Leaves current alone when another Process has taken over since.
  if (current == this) current = nullptr;
}

void Process::At(double ms, std::function<void()> f) {
  // The platform counts in microseconds: 109.375 ms becomes 109'375.
  platform_->At(std::llround(ms * 1000), std::move(f));
}

int Process::Run(std::function<void()> main, double stopMs, forms::TApplicationObserver* observer) {
  Log().clear();
  current = this;
  mainBody = std::move(main);
  // Ends a program that would not end by itself, such as a form waiting for input.
  At(stopMs, [this] { platform_->Stop(); });
  const forms::TProgram program{{}, &MainBlock};
  const int code = forms::RunProgram(*platform_, program, observer);
  // Lets go of the closure, which may refer to locals of the caller, as the one from RunForm does.
  mainBody = nullptr;
  TheHooks() = {};
  return code;
}

// form is a reference, so actions queued beforehand can capture the caller's pointer and find it
// set once the form is created.
int Process::RunForm(TTestForm*& form, const std::string& design, double stopMs,
                     forms::TApplicationObserver* observer) {
  return Run(
      [&] {
        CreateTestForm(form, design);
        forms::Application->Run();
      },
      stopMs, observer);
}

forms::sim::SimWindow& Process::Window(const forms::TForm& form) { return platform_->Windows().at(form.Handle()); }

double Process::NowMs() const { return static_cast<double>(desk_.Now()) / 1000; }

void Process::Move(const forms::TForm& form, int x, int y) { platform_->UserMove(form.Handle(), x, y); }

void Process::Press(const forms::TForm& form, int x, int y, forms::TMouseButton button) {
  platform_->UserPress(form.Handle(), x, y, button);
}

void Process::Release(const forms::TForm& form, int x, int y, forms::TMouseButton button) {
  platform_->UserRelease(form.Handle(), x, y, button);
}

void Process::Key(const std::string& name) {
  const auto key = forms::sim::ParseKey(name);
  // A mistyped key name stops the test here instead of passing as input that had no effect.
  if (!key) throw std::invalid_argument("no such key: " + name);
  platform_->UserKey(*key);
}

Process& Current() {
  if (!current) throw std::logic_error("no process is running");
  return *current;
}

TTestForm* CreateTestForm(TTestForm*& ref, const std::string& design) {
  // Has to come before CreateForm, or the form would be built from the previous design.
  TTestForm::NextDesign = design;
  forms::Application->CreateForm(ref);
  return ref;
}

}  // namespace libtest
