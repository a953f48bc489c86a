#include <forms/Dialogs.h>
#include <forms/Forms.h>

#include "DesignReader.h"

namespace forms {

TApplication::TApplication(Platform& platform, TApplicationObserver* observer)
    : TComponent(nullptr), platform_(platform), observer_(observer) {
  platform_.SetEventSink(this);
}

TApplication::~TApplication() {
  DestroyForms();
  for (const auto& [face, id] : fonts_) platform_.CloseFont(id);
  platform_.SetEventSink(nullptr);
}

void TApplication::Adopt(std::unique_ptr<TForm> form, std::function<void()> clearReference) {
  forms_.push_back({std::move(form), std::move(clearReference)});
}

void TApplication::Build(TForm& form, const TDesignBinder& design) {
  ReadDesign(form, design, platform_.DefaultTextHeight());
  if (observer_) observer_->FormLoaded(form);
  if (form.OnCreate) form.OnCreate(&form);
  if (!mainForm_) mainForm_ = &form;
  if (form.Visible()) form.Show();
}

void TApplication::Run() {
  if (!terminated_) platform_.RunLoop();
}

void TApplication::Terminate() {
  terminated_ = true;
  platform_.QuitLoop();
}

std::string TApplication::Title() const {
  std::string name = platform_.ExecutablePath();
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

void TApplication::MessageBox(std::string_view text) {
  const std::string caption = Title();
  if (observer_) observer_->MessageBoxShown(text, caption);
  modal_ = true;
  platform_.ShowMessageBox(text, caption);
  modal_ = false;
  if (observer_) observer_->MessageBoxClosed();
}

void TApplication::DestroyForms() {
  mainForm_ = nullptr;
  while (!forms_.empty()) {
    OwnedForm last = std::move(forms_.back());
    forms_.pop_back();
    last.clearReference();
    last.form.reset();
  }
}

FontId TApplication::Font(const TFont& font) {
  const FontSpec face{font.Name, font.Height, font.Bold};
  for (const auto& [known, id] : fonts_) {
    if (known == face) return id;
  }
  const FontId id = platform_.OpenFont(face);
  fonts_.emplace_back(face, id);
  return id;
}

TimerId TApplication::AddTimer(TTimer* timer) {
  const TimerId id = nextTimer_++;
  timers_[id] = timer;
  return id;
}

void TApplication::RemoveTimer(TimerId id) { timers_.erase(id); }

TForm* TApplication::InputForm(WindowId window) {
  if (modal_) return nullptr;  // the display takes no input while a modal box is up
  for (const OwnedForm& owned : forms_) {
    if (owned.form->Handle() == window) return owned.form.get();
  }
  return nullptr;
}

void TApplication::Paint(WindowId window, Canvas& canvas, const TRect& area) {
  for (const OwnedForm& owned : forms_) {
    if (owned.form->Handle() == window) owned.form->Paint(canvas, area);
  }
}

void TApplication::MouseMove(WindowId window, int x, int y, TShiftState shift) {
  if (TForm* form = InputForm(window)) form->MouseMove(x, y, shift);
}

void TApplication::MouseDown(WindowId window, TMouseButton button, int x, int y, TShiftState shift) {
  if (TForm* form = InputForm(window)) form->MouseDown(button, x, y, shift);
}

void TApplication::MouseUp(WindowId window, TMouseButton button, int x, int y, TShiftState shift) {
  if (TForm* form = InputForm(window)) form->MouseUp(button, x, y, shift);
}

void TApplication::KeyDown(WindowId window, WORD key, TShiftState shift) {
  if (TForm* form = InputForm(window)) form->KeyDown(key, shift);
}

void TApplication::KeyChar(WindowId window, char ch) {
  if (TForm* form = InputForm(window)) form->KeyChar(ch);
}

void TApplication::CloseRequested(WindowId window) {
  if (TForm* form = InputForm(window)) form->Close();
}

void TApplication::TimerFired(TimerId timer) {
  if (terminated_) return;
  if (auto it = timers_.find(timer); it != timers_.end()) it->second->Fire();
}

void ShowMessage(std::string_view text) { Application->MessageBox(text); }

}  // namespace forms
