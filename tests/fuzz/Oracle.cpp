#include "Oracle.h"

#include <SimKeyboard.h>

#include <algorithm>
#include <cstdlib>

namespace velumo_fuzz {

namespace {

// The fade-out that input starts at `wake` ends at this instant. The fade-out timer (5 ms) is
// first due 10 ms later and fires on the next 15.625 ms tick, T1; on that tick the fade-in, if
// it still runs, steps first, so the opacity the fade-out starts from is min(5·k, 240) at tick
// k = T1 / 15.625 ms. Each tick then takes 50 off while the opacity is above 50 and the tick
// that finds 50 or less closes the display: from a (> 50) that is ceil((a − 50) / 50) steps
// and the closing tick. From 240 that is 190, 140, 90, 40 and the close in the fifth tick, so
// the end is never later than T1 + 4 ticks < wake + 10 + 15.625 + 62.5 = wake + 88.125 ms.
Micros FadeOutEnd(Micros wake) {
  const Micros first = (wake + 10 * kMs + kTick - 1) / kTick * kTick;
  const Micros alpha = std::min<Micros>(5 * (first / kTick), 240);
  const Micros ticks = alpha <= 50 ? 1 : (alpha - 50 + 49) / 50 + 1;
  return first + (ticks - 1) * kTick;
}

}  // namespace

Oracle::Oracle(const Sequence& s) : twoForms_(s.Monitors.size() >= 2) {
  for (std::size_t i = 0; i < 2 && i < s.Monitors.size(); ++i) window_[i] = s.Monitors[i];
}

std::vector<Input> Oracle::Apply(const Step& step, Micros now) {
  now_ = now;
  step_ = &step;
  out_.clear();
  if (const auto* m = std::get_if<Mouse>(&step.What)) MouseStep(*m);
  if (const auto* k = std::get_if<Key>(&step.What)) KeyStep(*k);
  return out_;
}

int Oracle::WindowAt(int x, int y) const {
  for (int form : {1, 2}) {
    if (HasForm(form) && window_[form - 1].Contains(x, y)) return form;
  }
  return 0;
}

const forms::TControl* Oracle::ControlAt(int form, int x, int y) {
  const forms::TForm* f = velumo_sim::FormOf(form);
  if (x < 0 || y < 0 || x >= f->Width() || y >= f->Height()) return nullptr;
  const auto& labels = f->Labels();
  for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
    if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
  }
  return f;
}

void Oracle::Wake(const std::string& by) {
  if (WakeAt) return;
  WakeAt = now_;
  WakeBy = Describe(*step_) + " (" + by + ")";
  const Micros end = FadeOutEnd(now_);
  if (!EndAt || end < *EndAt) EndAt = end;
}

void Oracle::Click() {
  if (!WakeAt) {
    WakeAt = now_;
    WakeBy = Describe(*step_) + " (a click)";
  }
  if (!EndAt || now_ < *EndAt) {
    EndAt = now_;
    EndsAtClick = true;
  }
}

// The desk moves the pointer; a window gets the move when the point changed.
void Oracle::MovePointer(int form, int x, int y) {
  const int dx = window_[form - 1].Left + x, dy = window_[form - 1].Top + y;
  if (dx == px_ && dy == py_) return;
  px_ = dx;
  py_ = dy;
  const int target = capture_ ? capture_ : WindowAt(px_, py_);
  if (!target) return;
  const int lx = px_ - window_[target - 1].Left, ly = py_ - window_[target - 1].Top;
  out_.push_back({Input::Move, Handle(target), lx, ly, false, Buttons()});
  if (Modal) return;
  FormState& f = forms_[target - 1];
  if (!f.Captured && !ControlAt(target, lx, ly)) return;
  if (f.StartX == 0 && f.StartY == 0) {
    f.StartX = lx;
    f.StartY = ly;
    return;
  }
  if (std::abs(lx - f.StartX) > 20 || std::abs(ly - f.StartY) > 20) {
    Wake("a move from " + std::to_string(f.StartX) + "," + std::to_string(f.StartY));
  }
}

// The second press of the same button on the same window, within 500 ms and 2 pixels.
bool Oracle::DoublePress(int target, bool right) {
  const bool second = armed_ && target == lastTarget_ && right == lastRight_ && std::abs(px_ - lastX_) <= 2 &&
                      std::abs(py_ - lastY_) <= 2 && now_ - lastAt_ <= 500 * kMs;
  armed_ = !second;
  lastTarget_ = target;
  lastRight_ = right;
  lastX_ = px_;
  lastY_ = py_;
  lastAt_ = now_;
  return second;
}

void Oracle::Press(int form, int x, int y, bool right) {
  MovePointer(form, x, y);
  const int target = capture_ ? capture_ : WindowAt(px_, py_);
  if (!target) return;
  capture_ = target;
  buttons_ |= right ? static_cast<unsigned>(forms::ssRight) : static_cast<unsigned>(forms::ssLeft);
  const bool second = DoublePress(target, right);
  const int lx = px_ - window_[target - 1].Left, ly = py_ - window_[target - 1].Top;
  out_.push_back(
      {Input::Down, Handle(target), lx, ly, right, Buttons() | (second ? static_cast<unsigned>(forms::ssDouble) : 0u)});
  if (Modal) return;
  FormState& f = forms_[target - 1];
  const forms::TControl* on = f.Captured ? f.Captured : ControlAt(target, lx, ly);
  if (!on) return;
  f.Captured = on;
  if (!right) f.Pressed = second ? nullptr : on;
}

void Oracle::Release(int form, int x, int y, bool right) {
  MovePointer(form, x, y);
  const int target = capture_ ? capture_ : WindowAt(px_, py_);
  buttons_ &= ~(right ? static_cast<unsigned>(forms::ssRight) : static_cast<unsigned>(forms::ssLeft));
  if (buttons_ == 0) capture_ = 0;
  if (!target) return;
  const int lx = px_ - window_[target - 1].Left, ly = py_ - window_[target - 1].Top;
  out_.push_back({Input::Up, Handle(target), lx, ly, right, Buttons()});
  if (Modal) return;
  FormState& f = forms_[target - 1];
  f.Captured = nullptr;
  if (right) return;
  const forms::TControl* pressed = f.Pressed;
  f.Pressed = nullptr;
  if (pressed && ControlAt(target, lx, ly) == pressed) Click();
}

void Oracle::MouseStep(const Mouse& m) {
  if (!HasForm(m.Form)) return;  // that window is not there
  switch (m.What) {
    case Mouse::Kind::Move:
      MovePointer(m.Form, m.X, m.Y);
      break;
    case Mouse::Kind::Press:
      Press(m.Form, m.X, m.Y, m.Right);
      break;
    case Mouse::Kind::Release:
      Release(m.Form, m.X, m.Y, m.Right);
      break;
    case Mouse::Kind::Click:
      Press(m.Form, m.X, m.Y, false);
      Release(m.Form, m.X, m.Y, false);
      break;
  }
}

void Oracle::KeyStep(const Key& k) {
  const auto key = forms::sim::ParseKey(k.Name);
  if (!key) return;
  const bool ctrl = key->Shift.Contains(forms::ssCtrl), alt = key->Shift.Contains(forms::ssAlt);
  if (Modal) {
    // The box's button takes Return, Space and Escape; the windows get nothing.
    if (!ctrl && !alt &&
        (key->VirtualKey == forms::VK_RETURN || key->VirtualKey == forms::VK_SPACE ||
         key->VirtualKey == forms::VK_ESCAPE)) {
      Modal = false;
    }
    return;
  }
  // The keyboard is Form1's, the last window opened.
  out_.push_back({Input::KeyDown, Handle(1), 0, 0, false, key->Shift.Bits(), key->VirtualKey});
  const bool tab = key->VirtualKey == forms::VK_TAB && !ctrl && !alt;
  if (!tab) Wake("a key");
  if (!key->Char) return;
  out_.push_back({Input::KeyChar, Handle(1), 0, 0, false, 0, 0, *key->Char});
  if (!(tab && *key->Char == '\t')) Modal = true;
}

}  // namespace velumo_fuzz
