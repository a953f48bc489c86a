/*
 * Holds the program's forms, fonts and timers and passes on to them what the backend reports.
 * Events finds the form by its window, or the timer by its id; input goes through InputForm, which
 * drops it while a message box is up, and the rest through FormOf. Build fills a form from its
 * design and shows it, Run then gives control to the backend's loop, and Terminate ends that loop.
 */
#include <forms/Forms.h>
#include <forms/SysUtils.h>

#include "DesignReader.h"
#include "Runtime.h"

namespace forms {

TApplication* Application = nullptr;

// What the backend reports, routed to the forms; the program never sees this side.
class TApplication::Events final : public PlatformEvents {
 public:
  explicit Events(TApplication& app) : app_(app) {}

  void Paint(WindowId window, Canvas& canvas, const TRect& area) override {
    if (TForm* form = app_.FormOf(window)) form->Paint(canvas, area);
  }
  void MouseMove(WindowId window, int x, int y, TShiftState shift) override {
    if (TForm* form = app_.InputForm(window)) form->MouseMove(x, y, shift);
  }
  void MouseDown(WindowId window, TMouseButton button, int x, int y, TShiftState shift) override {
    if (TForm* form = app_.InputForm(window)) form->MouseDown(button, x, y, shift);
  }
  void MouseUp(WindowId window, TMouseButton button, int x, int y, TShiftState shift) override {
    if (TForm* form = app_.InputForm(window)) form->MouseUp(button, x, y, shift);
  }
  void KeyDown(WindowId window, WORD key, TShiftState shift) override {
    if (TForm* form = app_.InputForm(window)) form->KeyDown(key, shift);
  }
  void KeyChar(WindowId window, char ch) override {
    if (TForm* form = app_.InputForm(window)) form->KeyChar(ch);
  }
  void CloseRequested(WindowId window) override {
    if (TForm* form = app_.InputForm(window)) form->Close();
  }
  // Not input: it reaches the form even under a modal box.
  void Displaced(WindowId window) override {
    if (TForm* form = app_.FormOf(window)) form->Displaced();
  }
  void ScaleChanged(WindowId window, int dpi) override {
    if (TForm* form = app_.FormOf(window)) form->ChangeScale(dpi);
  }
  void TimerFired(TimerId timer) override {
    // Once Terminate has been called, no further tick reaches a timer's handler.
    if (app_.terminated_) return;
    // A tick may name a timer that is already removed; the lookup then finds nothing and the tick
    // is dropped.
    if (auto it = app_.timers_.find(timer); it != app_.timers_.end()) it->second->Fire();
  }

 private:
  TApplication& app_;
};

TApplication::TApplication(TApplicationObserver* observer)
    : observer_(observer), events_(std::make_unique<Events>(*this)) {
  Native().SetEventSink(events_.get());
}

TApplication::~TApplication() {
  // The forms go first, while the fonts and the event sink are still in place.
  DestroyForms();
  for (const auto& [face, id] : fonts_) Native().CloseFont(id);
  Native().SetEventSink(nullptr);
}

void TApplication::Adopt(std::unique_ptr<TForm> form, std::function<void()> clearReference) {
  forms_.push_back({std::move(form), std::move(clearReference)});
}

void TApplication::Build(TForm& form, const TDesignBinder& design) {
  ReadDesign(form, design, Native().DefaultTextHeight(), Screen->PixelsPerInch());
  if (observer_) observer_->FormLoaded(form);
  if (form.OnCreate) form.OnCreate(&form);
  // Set after OnCreate, so the first form to get this far becomes the main one; a form built
  // inside another's OnCreate would come before it.
  if (!mainForm_) mainForm_ = &form;
  if (form.Visible()) form.Show();
}

void TApplication::Run() {
  // Terminate may have been called already, from an OnCreate for instance; the loop is then not
  // entered at all.
  if (!terminated_) Native().RunLoop();
}

void TApplication::Terminate() {
  terminated_ = true;
  Native().QuitLoop();
}

std::string TApplication::Title() const { return ChangeFileExt(ExtractFileName(Native().ExecutablePath()), ""); }

void TApplication::MessageBox(std::string_view text) {
  const std::string caption = Title();
  if (observer_) observer_->MessageBoxShown(text, caption);
  modal_ = true;
  Native().ShowMessageBox(text, caption);
  modal_ = false;
  if (observer_) observer_->MessageBoxClosed();
}

void TApplication::DestroyForms() {
  mainForm_ = nullptr;
  // Forms go in reverse order of adoption. Each leaves the list before it is destroyed, so FormOf
  // cannot find it half gone, and its outside reference is cleared while the object still exists.
  while (!forms_.empty()) {
    OwnedForm last = std::move(forms_.back());
    forms_.pop_back();
    last.clearReference();
    last.form.reset();
  }
}

// Opens each face once and keeps it until the destructor. Only name, height and bold make up a
// face, so fonts that differ just in colour share one id.
FontId TApplication::Font(const TFont& font) {
  const FontSpec face{font.Name, font.Height, font.Bold};
  for (const auto& [known, id] : fonts_) {
    if (known == face) return id;
  }
  const FontId id = Native().OpenFont(face);
  fonts_.emplace_back(face, id);
  return id;
}

TimerId TApplication::AddTimer(TTimer* timer) {
  // Ids count upwards and are not handed out again on removal, so a late tick cannot reach a newer
  // timer.
  const TimerId id = nextTimer_++;
  timers_[id] = timer;
  return id;
}

void TApplication::RemoveTimer(TimerId id) { timers_.erase(id); }

TForm* TApplication::FormOf(WindowId window) {
  for (const OwnedForm& owned : forms_) {
    if (owned.form->Handle() == window) return owned.form.get();
  }
  return nullptr;
}

TForm* TApplication::InputForm(WindowId window) {
  if (modal_) return nullptr;  // the display takes no input while a modal box is up
  return FormOf(window);
}

}  // namespace forms
