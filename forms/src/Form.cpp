#include <forms/Forms.h>

#include "Runtime.h"

namespace forms {

TForm::~TForm() {
  // Components go first: a timer still ticking must not find its form half destroyed.
  labels_.clear();
  components_.clear();
  if (handle_ != 0) Native().DestroyWindow(handle_);
}

TLabel* TForm::AddLabel() {
  auto label = std::make_unique<TLabel>(*this);
  TLabel* raw = label.get();
  components_.push_back(std::move(label));
  labels_.push_back(raw);
  return raw;
}

TTimer* TForm::AddTimer() {
  auto timer = std::make_unique<TTimer>();
  TTimer* raw = timer.get();
  components_.push_back(std::move(timer));
  return raw;
}

// Each setter stores the value and, once the native window exists, passes it on.

void TForm::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  if (handle_ != 0) Native().SetWindowCaption(handle_, caption_);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  if (handle_ != 0) Native().SetWindowBorderless(handle_, style == bsNone);
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  if (handle_ != 0) Native().SetWindowStayOnTop(handle_, style == fsStayOnTop);
}

void TForm::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  if (handle_ == 0) return;
  Native().SetWindowColor(handle_, color);
  InvalidateRect({0, 0, Width(), Height()});
}

void TForm::SetAlphaBlend(bool alphaBlend) {
  if (alphaBlend == alphaBlend_) return;
  alphaBlend_ = alphaBlend;
  if (handle_ != 0) Native().SetWindowAlpha(handle_, alphaBlend_, alphaBlendValue_);
}

void TForm::SetAlphaBlendValue(BYTE value) {
  if (value == alphaBlendValue_) return;
  alphaBlendValue_ = value;
  if (Loading()) return;
  if (handle_ != 0 && alphaBlend_) Native().SetWindowAlpha(handle_, true, value);
  if (auto* observer = Application->Observer()) observer->AlphaChanged(*this);
}

void TForm::Show() {
  if (Visible() && handle_ == 0) {
    Appear();
  } else {
    SetVisible(true);
  }
}

void TForm::Hide() { SetVisible(false); }

void TForm::Close() {
  if (auto* observer = Application->Observer()) observer->FormClosed(*this);
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else {
    Hide();
  }
}

void TForm::Appear() {
  if (OnShow) OnShow(this);
  Platform& platform = Native();
  if (handle_ != 0) {
    platform.SetWindowVisible(handle_, true);
    return;
  }
  shownCursor_ = Cursor();
  handle_ = platform.OpenWindow({.Caption = caption_,
                                 .Bounds = BoundsRect(),
                                 .Color = color_,
                                 .Borderless = borderStyle_ == bsNone,
                                 .StayOnTop = formStyle_ == fsStayOnTop,
                                 .Layered = alphaBlend_,
                                 .Alpha = alphaBlendValue_,
                                 .Cursor = shownCursor_,
                                 .ParentWindow = parentWindow_});
}

void TForm::InvalidateRect(const TRect& rect) {
  if (Showing() && !rect.IsEmpty()) Native().InvalidateRect(handle_, rect);
}

void TForm::Paint(Canvas& canvas, const TRect& area) {
  canvas.FillRect(area, color_);
  for (TLabel* label : labels_) label->Paint(canvas, area);
}

TControl* TForm::ControlAt(int x, int y) {
  if (!TRect{0, 0, Width(), Height()}.Contains(x, y)) return nullptr;
  for (auto it = labels_.rbegin(); it != labels_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
  }
  return this;
}

void TForm::ShowPointerOf(TControl* control) {
  hover_ = control;
  const TCursor cursor = control->Cursor() == crDefault ? Cursor() : control->Cursor();
  if (cursor == shownCursor_) return;
  shownCursor_ = cursor;
  Native().SetWindowCursor(handle_, shownCursor_);
}

namespace {
// Mouse events go to a label in its own coordinates, to the form in client coordinates.
void SendMouseMove(TControl* target, TForm* form, TShiftState shift, int x, int y) {
  if (!target->OnMouseMove) return;
  if (target == form) {
    target->OnMouseMove(target, shift, x, y);
  } else {
    target->OnMouseMove(target, shift, x - target->Left(), y - target->Top());
  }
}
}  // namespace

void TForm::MouseMove(int x, int y, TShiftState shift) {
  TControl* target = captured_ ? captured_ : ControlAt(x, y);
  if (!target) return;
  ShowPointerOf(target);
  SendMouseMove(target, this, shift, x, y);
}

void TForm::MouseDown(TMouseButton button, int x, int y, TShiftState shift) {
  TControl* target = captured_ ? captured_ : ControlAt(x, y);
  if (!target) return;
  captured_ = target;
  // The second press of a double click starts no click: a double click is one click.
  if (button == TMouseButton::mbLeft) pressed_ = shift.Contains(ssDouble) ? nullptr : target;
}

void TForm::MouseUp(TMouseButton button, int x, int y, TShiftState) {
  captured_ = nullptr;
  if (button != TMouseButton::mbLeft) return;
  TControl* pressed = pressed_;
  pressed_ = nullptr;
  if (pressed && ControlAt(x, y) == pressed && pressed->OnClick) pressed->OnClick(pressed);
}

void TForm::KeyDown(WORD key, TShiftState shift) {
  // Tab and Shift+Tab belong to focus navigation: no event, and no character either.
  swallowTabChar_ = key == VK_TAB && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
  if (swallowTabChar_ || !OnKeyDown) return;
  WORD k = key;
  OnKeyDown(this, k, shift);
}

void TForm::KeyChar(char ch) {
  const bool swallow = swallowTabChar_ && ch == '\t';
  swallowTabChar_ = false;
  if (swallow || !OnKeyPress) return;
  char c = ch;
  OnKeyPress(this, c);
}

void TForm::Displaced() {
  if (OnDeactivate) OnDeactivate(this);
}

void TForm::ChangeScale(int dpi) {
  if (dpi == pixelsPerInch_ || dpi <= 0) return;
  for (TLabel* label : labels_) label->ChangeScale(dpi, pixelsPerInch_);
  pixelsPerInch_ = dpi;
}

void TForm::FitMonitor() {
  if (parentWindow_ != 0) return;  // its bounds are in another program's window, not on the desk
  if (const TMonitor* monitor = Screen->MonitorFromRect(BoundsRect())) ChangeScale(monitor->PixelsPerInch());
}

// On a monitor of another scale the labels are rescaled before anything else sees the new
// bounds, so that the form's OnShow, placing it, reads their new sizes.
void TForm::BoundsChanged(const TRect&) {
  FitMonitor();
  if (handle_ != 0) Native().SetWindowBounds(handle_, BoundsRect());
  if (auto* observer = Application->Observer()) observer->FormBoundsChanged(*this);
}

void TForm::VisibleChanged() {
  if (Visible()) {
    Appear();
  } else if (handle_ != 0) {
    Native().SetWindowVisible(handle_, false);
  }
}

void TForm::CursorChanged() {
  if (auto* observer = Application->Observer()) observer->CursorChanged(*this, *this);
  // The window's shape shows at once wherever it is the one in force: over the bare window,
  // or over a label that has no shape of its own.
  if (handle_ == 0) return;
  if (hover_ == nullptr || hover_ == this) {
    ShowPointerOf(this);
  } else if (hover_->Cursor() == crDefault) {
    ShowPointerOf(hover_);
  }
}

}  // namespace forms
