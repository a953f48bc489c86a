#include "Check.h"

#include <SimKeyboard.h>
#include <SimPlatform.h>
#include <Velumo.h>
#include <forms/Forms.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "Child.h"
#include "Unit1.h"
#include "Unit2.h"

namespace velumo_fuzz {

namespace {

using forms::TRect;
using forms::TShiftState;
using forms::WindowId;
using forms::sim::SimPlatform;

constexpr Micros kMs = 1000;

std::string Ms(Micros us) {
  std::ostringstream out;
  out << static_cast<double>(us) / 1000 << " ms";
  return out.str();
}

std::string Text(const TRect& r) {
  return std::to_string(r.Width) + "x" + std::to_string(r.Height) + "+" + std::to_string(r.Left) + "+" +
         std::to_string(r.Top);
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.IsEmpty() || (inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right() <= outer.Right() &&
                             inner.Bottom() <= outer.Bottom());
}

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

// An input event as the desk hands it to the program.
struct Input {
  enum Kind { Move, Down, Up, KeyDown, KeyChar } What;
  WindowId Window = 0;
  int X = 0, Y = 0;
  bool Right = false;
  unsigned Shift = 0;
  forms::WORD VirtualKey = 0;
  char Char = 0;
  bool operator==(const Input&) const = default;
};

std::string Text(const Input& e) {
  static constexpr const char* kNames[] = {"move", "down", "up", "keydown", "keychar"};
  std::string text = std::string(kNames[e.What]) + " w" + std::to_string(e.Window);
  if (e.What <= Input::Up) text += " " + std::to_string(e.X) + "," + std::to_string(e.Y) + (e.Right ? " right" : "");
  if (e.What == Input::KeyDown) text += " vk" + std::to_string(e.VirtualKey);
  if (e.What == Input::KeyChar) text += " ch" + std::to_string(static_cast<int>(e.Char));
  return text + " shift" + std::to_string(e.Shift);
}

std::string Text(const std::vector<Input>& events) {
  std::string text = "[";
  for (const Input& e : events) text += (text.size() > 1 ? "; " : "") + Text(e);
  return text + "]";
}

forms::TForm* FormOf(int form) {
  return form == 1 ? static_cast<forms::TForm*>(Form1) : static_cast<forms::TForm*>(Form2);
}

// What the desk and the program should make of the user's input, worked out from the rules a
// user sees: the pointer goes to the window under it (Form1 above Form2 where they overlap)
// or to the one holding the mouse while a button is down, and within a window to the control
// holding it, else the one under it (none off the window); each window takes the first point
// it sees, unless that is (0, 0), as its reference and wakes on a point more than 20 pixels
// from it on either axis; a left press and release on the same control is a click (not the
// second press of a double click); every key wakes but Tab and Shift+Tab, and a key that
// types a character opens the box, under which the windows take no input. The controls and
// where they are now are read from the program, at the instant of each step.
class Oracle {
 public:
  explicit Oracle(const Sequence& s) : twoForms_(s.Monitors.size() >= 2) {
    for (std::size_t i = 0; i < 2 && i < s.Monitors.size(); ++i) window_[i] = s.Monitors[i];
  }

  std::optional<Micros> WakeAt;  // the first wake input
  std::string WakeBy;
  std::optional<Micros> EndAt;  // when the program must end, once known
  bool EndsAtClick = false;
  bool Modal = false;  // the box is up

  // Takes one step and returns the input events the desk should hand over for it.
  std::vector<Input> Apply(const Step& step, Micros now) {
    now_ = now;
    step_ = &step;
    out_.clear();
    if (const auto* m = std::get_if<Mouse>(&step.What)) MouseStep(*m);
    if (const auto* k = std::get_if<Key>(&step.What)) KeyStep(*k);
    return out_;
  }

 private:
  struct FormState {
    int StartX = 0, StartY = 0;
    const forms::TControl* Captured = nullptr;
    const forms::TControl* Pressed = nullptr;
  };

  bool HasForm(int form) const { return form == 1 || twoForms_; }
  WindowId Handle(int form) const { return FormOf(form)->Handle(); }

  // The window under a desktop point, 0 for none.
  int WindowAt(int x, int y) const {
    for (int form : {1, 2}) {
      if (HasForm(form) && window_[form - 1].Contains(x, y)) return form;
    }
    return 0;
  }

  static const forms::TControl* ControlAt(int form, int x, int y) {
    const forms::TForm* f = FormOf(form);
    if (x < 0 || y < 0 || x >= f->Width() || y >= f->Height()) return nullptr;
    const auto& labels = f->Labels();
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
      if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
    }
    return f;
  }

  unsigned Buttons() const { return buttons_; }

  void Wake(const std::string& by) {
    if (WakeAt) return;
    WakeAt = now_;
    WakeBy = Describe(*step_) + " (" + by + ")";
    const Micros end = FadeOutEnd(now_);
    if (!EndAt || end < *EndAt) EndAt = end;
  }

  void Click() {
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
  void MovePointer(int form, int x, int y) {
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
  bool DoublePress(int target, bool right) {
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

  void Press(int form, int x, int y, bool right) {
    MovePointer(form, x, y);
    const int target = capture_ ? capture_ : WindowAt(px_, py_);
    if (!target) return;
    capture_ = target;
    buttons_ |= right ? static_cast<unsigned>(forms::ssRight) : static_cast<unsigned>(forms::ssLeft);
    const bool second = DoublePress(target, right);
    const int lx = px_ - window_[target - 1].Left, ly = py_ - window_[target - 1].Top;
    out_.push_back({Input::Down, Handle(target), lx, ly, right,
                    Buttons() | (second ? static_cast<unsigned>(forms::ssDouble) : 0u)});
    if (Modal) return;
    FormState& f = forms_[target - 1];
    const forms::TControl* on = f.Captured ? f.Captured : ControlAt(target, lx, ly);
    if (!on) return;
    f.Captured = on;
    if (!right) f.Pressed = second ? nullptr : on;
  }

  void Release(int form, int x, int y, bool right) {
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

  void MouseStep(const Mouse& m) {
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

  void KeyStep(const Key& k) {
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

  bool twoForms_;
  TRect window_[2];
  FormState forms_[2];
  Micros now_ = 0;
  const Step* step_ = nullptr;
  std::vector<Input> out_;

  int px_ = -1'000'000, py_ = -1'000'000;
  unsigned buttons_ = 0;
  int capture_ = 0;

  bool armed_ = false;
  int lastTarget_ = 0;
  bool lastRight_ = false;
  int lastX_ = 0, lastY_ = 0;
  Micros lastAt_ = 0;
};

// Thrown to get out of a program that calls the platform without end.
struct Runaway {};

// Draws through to the desk's canvas and checks that nothing lands outside the area painted.
class CheckingCanvas final : public forms::Canvas {
 public:
  CheckingCanvas(forms::Canvas& inner, const TRect& area, std::function<void(const std::string&)> fail)
      : inner_(inner), area_(area), fail_(std::move(fail)) {}
  void FillRect(const TRect& rect, forms::TColor color) override {
    if (!Inside(rect, area_)) fail_("filled " + Text(rect) + " outside the area painted, " + Text(area_));
    inner_.FillRect(rect, color);
  }
  void DrawString(forms::FontId font, int x, int y, std::string_view text, forms::TColor color,
                  const TRect& clip) override {
    if (!Inside(clip, area_)) {
      fail_("drew '" + std::string(text) + "' clipped to " + Text(clip) + " outside the area painted, " + Text(area_));
    }
    inner_.DrawString(font, x, y, text, color, clip);
  }

 private:
  forms::Canvas& inner_;
  TRect area_;
  std::function<void(const std::string&)> fail_;
};

// Stands between the program and the simulated desk: passes every call through, counts them,
// and looks at every event the desk hands the program.
class Harness final : public forms::Platform, public forms::PlatformEvents {
 public:
  using Fail = std::function<void(const std::string& kind, const std::string& what)>;

  Harness(SimPlatform& sim, std::size_t eventBudget, std::size_t callBudget, Fail fail)
      : sim_(sim), eventBudget_(eventBudget), callBudget_(callBudget), fail_(std::move(fail)) {}

  std::size_t Events() const { return events_; }
  std::size_t WindowsOpened() const { return windowsOpened_; }
  std::size_t Boxes() const { return boxes_; }

  // Input events handed over from now on go to a list of their own until the matching End.
  void BeginInput() { inputs_.emplace_back(); }
  std::vector<Input> EndInput() {
    std::vector<Input> list = std::move(inputs_.back());
    inputs_.pop_back();
    return list;
  }

  // Platform
  void SetEventSink(forms::PlatformEvents* sink) override {
    app_ = sink;
    sim_.SetEventSink(sink ? this : nullptr);
  }
  WindowId OpenWindow(const forms::WindowParams& params) override {
    Call();
    ++windowsOpened_;
    return sim_.OpenWindow(params);
  }
  void DestroyWindow(WindowId window) override {
    Call();
    sim_.DestroyWindow(window);
  }
  void SetWindowVisible(WindowId window, bool visible) override {
    Call();
    sim_.SetWindowVisible(window, visible);
  }
  void SetWindowBounds(WindowId window, const TRect& bounds) override {
    Call();
    sim_.SetWindowBounds(window, bounds);
  }
  void SetWindowCaption(WindowId window, std::string_view caption) override {
    Call();
    sim_.SetWindowCaption(window, caption);
  }
  void SetWindowColor(WindowId window, forms::TColor color) override {
    Call();
    sim_.SetWindowColor(window, color);
  }
  void SetWindowBorderless(WindowId window, bool borderless) override {
    Call();
    sim_.SetWindowBorderless(window, borderless);
  }
  void SetWindowStayOnTop(WindowId window, bool stayOnTop) override {
    Call();
    sim_.SetWindowStayOnTop(window, stayOnTop);
  }
  void SetWindowAlpha(WindowId window, bool layered, forms::BYTE alpha) override {
    Call();
    sim_.SetWindowAlpha(window, layered, alpha);
  }
  void SetWindowCursor(WindowId window, forms::TCursor cursor) override {
    Call();
    sim_.SetWindowCursor(window, cursor);
  }
  void InvalidateRect(WindowId window, const TRect& rect) override {
    Call();
    sim_.InvalidateRect(window, rect);
  }
  int DefaultTextHeight() override {
    Call();
    return sim_.DefaultTextHeight();
  }
  forms::FontId OpenFont(const forms::FontSpec& face) override {
    Call();
    return sim_.OpenFont(face);
  }
  void CloseFont(forms::FontId font) override {
    Call();
    sim_.CloseFont(font);
  }
  forms::TextExtent MeasureText(forms::FontId font, std::string_view text) override {
    Call();
    return sim_.MeasureText(font, text);
  }
  void StartTimer(forms::TimerId timer, unsigned intervalMs) override {
    Call();
    sim_.StartTimer(timer, intervalMs);
  }
  void StopTimer(forms::TimerId timer) override {
    Call();
    sim_.StopTimer(timer);
  }
  void RunLoop() override {
    Call();
    sim_.RunLoop();
  }
  void QuitLoop() override {
    Call();
    sim_.QuitLoop();
  }
  void ShowMessageBox(std::string_view text, std::string_view caption) override {
    Call();
    ++boxes_;
    sim_.ShowMessageBox(text, caption);
  }
  std::vector<forms::MonitorId> Monitors() override {
    Call();
    return sim_.Monitors();
  }
  TRect MonitorRect(forms::MonitorId monitor) override {
    Call();
    return sim_.MonitorRect(monitor);
  }
  forms::NamedMutex CreateNamedMutex(std::string_view name, bool initialOwner) override {
    Call();
    return sim_.CreateNamedMutex(name, initialOwner);
  }
  bool CloseHandle(forms::THandle handle) override {
    Call();
    return sim_.CloseHandle(handle);
  }
  forms::LocalTime Now() override {
    Call();
    return sim_.Now();
  }
  std::string ExecutablePath() override {
    Call();
    return sim_.ExecutablePath();
  }

  // PlatformEvents
  void Paint(WindowId window, forms::Canvas& canvas, const TRect& area) override {
    Event();
    const auto it = sim_.Windows().find(window);
    if (it == sim_.Windows().end()) {
      fail_("paint", "painted window " + std::to_string(window) + ", which it does not have");
      return;
    }
    const TRect client{0, 0, it->second.Params.Bounds.Width, it->second.Params.Bounds.Height};
    if (area.IsEmpty() || !Inside(area, client)) {
      fail_("paint", "painted " + Text(area) + " on window " + std::to_string(window) + ", whose client area is " +
                         Text(client));
    }
    CheckingCanvas checking(canvas, area, [this, window](const std::string& what) {
      fail_("paint", "window " + std::to_string(window) + " " + what);
    });
    app_->Paint(window, checking, area);
  }
  void MouseMove(WindowId window, int x, int y, TShiftState shift) override {
    Record({Input::Move, window, x, y, false, shift.Bits()});
    app_->MouseMove(window, x, y, shift);
  }
  void MouseDown(WindowId window, forms::TMouseButton button, int x, int y, TShiftState shift) override {
    Record({Input::Down, window, x, y, button == forms::TMouseButton::mbRight, shift.Bits()});
    app_->MouseDown(window, button, x, y, shift);
  }
  void MouseUp(WindowId window, forms::TMouseButton button, int x, int y, TShiftState shift) override {
    Record({Input::Up, window, x, y, button == forms::TMouseButton::mbRight, shift.Bits()});
    app_->MouseUp(window, button, x, y, shift);
  }
  void KeyDown(WindowId window, forms::WORD key, TShiftState shift) override {
    Record({Input::KeyDown, window, 0, 0, false, shift.Bits(), key});
    app_->KeyDown(window, key, shift);
  }
  void KeyChar(WindowId window, char ch) override {
    Record({Input::KeyChar, window, 0, 0, false, 0, 0, ch});
    app_->KeyChar(window, ch);
  }
  void TimerFired(forms::TimerId timer) override {
    Event();
    app_->TimerFired(timer);
  }
  void CloseRequested(WindowId window) override {
    Event();
    app_->CloseRequested(window);
  }

 private:
  // Every call of the program counts; past its budget the run is stopped, and far past it
  // the program is pulled out of whatever loop it is in.
  void Call() {
    ++calls_;
    if (calls_ == callBudget_) {
      fail_("hang", "the program made " + std::to_string(calls_) + " platform calls");
      sim_.Stop();
    }
    if (calls_ > 4 * callBudget_) throw Runaway{};
  }
  void Event() {
    if (++events_ == eventBudget_) {
      fail_("hang", "the program was handed " + std::to_string(events_) + " events");
      sim_.Stop();
    }
  }
  void Record(Input e) {
    Event();
    if (!inputs_.empty()) inputs_.back().push_back(e);
  }

  SimPlatform& sim_;
  forms::PlatformEvents* app_ = nullptr;
  std::size_t eventBudget_, callBudget_;
  Fail fail_;
  std::size_t events_ = 0, calls_ = 0, windowsOpened_ = 0, boxes_ = 0;
  std::vector<std::vector<Input>> inputs_;
};

// What a second copy did, as its process reports it.
struct CopyReport {
  int Code = -1;
  bool Exited = false;  // by itself, not stopped at its time limit
  std::size_t Windows = 0;
  Micros Took = 0;
};

class Runner {
 public:
  explicit Runner(const Sequence& s) : s_(s), desk_(s.Monitors, s.Start), sim_(desk_, 1), oracle_(s) {
    const std::size_t ticks = static_cast<std::size_t>(s.Run / kTick) + 1;
    harness_ = std::make_unique<Harness>(
        sim_, ticks * 64 + s.Steps.size() * 16 + 1000, 20'000 + (ticks + s.Steps.size()) * 200,
        [this](const std::string& kind, const std::string& what) { Fail(kind, what); });
  }

  Verdict Go() {
    // As velumo-sim does: the end of the run first, so that nothing of that instant runs.
    sim_.At(s_.Run, [this] {
      ranOut_ = true;
      sim_.Stop();
    });
    for (std::size_t i = 0; i < s_.Steps.size(); ++i) sim_.At(s_.Steps[i].At, [this, i] { Take(i); });
    std::optional<int> code;
    try {
      code = forms::RunProgram(*harness_, Velumo);
    } catch (const Runaway&) {
      // already reported
    } catch (const std::exception& e) {
      Fail("crash", std::string("the program threw: ") + e.what());
    }
    if (!ranOut_ && !sim_.Stopped()) verdict_.Ended = desk_.Now();
    if (verdict_.Ok()) Judge(code);
    verdict_.ByClick = verdict_.Ended >= 0 && oracle_.EndsAtClick;
    verdict_.Events = harness_->Events();
    verdict_.Boxes = harness_->Boxes();
    return verdict_;
  }

 private:
  void Fail(const std::string& kind, const std::string& what) {
    if (!verdict_.Ok()) return;
    verdict_.Kind = kind;
    verdict_.Failure = "at " + Ms(desk_.Now()) + ": " + what;
    sim_.Stop();
  }

  void Take(std::size_t i) {
    if (!verdict_.Ok()) return;
    const Step& step = s_.Steps[i];
    const Micros now = desk_.Now();
    ++verdict_.Actions;
    if (oracle_.EndAt && *oracle_.EndAt < now) {
      return Fail("end", "still running at " + Describe(step) + ", though it should have ended at " +
                             Ms(*oracle_.EndAt) + " after " + oracle_.WakeBy);
    }
    if (oracle_.Modal != sim_.MessageBoxUp().has_value()) {
      return Fail("box", std::string("the box is ") + (oracle_.Modal ? "not up" : "up") + " before " + Describe(step));
    }
    harness_->BeginInput();
    const std::vector<Input> expected = oracle_.Apply(step, now);
    Perform(step.What);
    const std::vector<Input> seen = harness_->EndInput();
    if (verdict_.Ok() && seen != expected) {
      Fail("input", Describe(step) + " reached the program as " + Text(seen) + ", expected " + Text(expected));
    }
  }

  forms::WindowId WindowOf(int form) const {
    const forms::TForm* f = FormOf(form);
    return f ? f->Handle() : 0;
  }

  // As velumo-sim carries a step out.
  void Perform(const Action& action) {
    if (const auto* m = std::get_if<Mouse>(&action)) {
      const forms::WindowId window = WindowOf(m->Form);
      if (!window) return;
      const auto button = m->Right ? forms::TMouseButton::mbRight : forms::TMouseButton::mbLeft;
      switch (m->What) {
        case Mouse::Kind::Move:
          sim_.UserMove(window, m->X, m->Y);
          break;
        case Mouse::Kind::Press:
          sim_.UserPress(window, m->X, m->Y, button);
          break;
        case Mouse::Kind::Release:
          sim_.UserRelease(window, m->X, m->Y, button);
          break;
        case Mouse::Kind::Click:
          sim_.UserPress(window, m->X, m->Y);
          sim_.UserRelease(window, m->X, m->Y);
          break;
      }
    } else if (const auto* k = std::get_if<Key>(&action)) {
      const auto key = forms::sim::ParseKey(k->Name);
      if (!key) return Fail("sequence", "no such key: " + k->Name);
      sim_.UserKey(*key);
    } else if (std::holds_alternative<SecondCopy>(action)) {
      SecondCopyStep();
    } else if (const auto* j = std::get_if<JumpClock>(&action)) {
      desk_.JumpClock(j->By);
    } else {
      const auto& c = std::get<MonitorChange>(action);
      if (c.Index > desk_.Monitors().size() || (c.Index == desk_.Monitors().size() && !c.Rect)) {
        return Fail("sequence", "there is no monitor " + std::to_string(c.Index));
      }
      if (c.Rect) {
        desk_.SetMonitor(c.Index, *c.Rect);
      } else {
        desk_.RemoveMonitor(c.Index);
      }
    }
  }

  // A second copy is a second process on the same desk: forked, it has its own program state.
  // It must leave at once, with code 0 and without a window.
  void SecondCopyStep() {
    ++verdict_.Copies;
    const velumo_sim::ChildResult child = velumo_sim::RunInChild([&] {
      CopyReport report;
      const Micros start = desk_.Now();
      SimPlatform sim(desk_, 2);
      Harness harness(sim, 100'000, 1'000'000, [](const std::string&, const std::string&) {});
      sim.At(start + 1'000'000, [&] { sim.Stop(); });
      report.Code = forms::RunProgram(harness, Velumo);
      report.Exited = !sim.Stopped();
      report.Windows = harness.WindowsOpened();
      report.Took = desk_.Now() - start;
      return std::string(reinterpret_cast<const char*>(&report), sizeof report);
    });
    if (!child.Error.empty()) return Fail("harness", child.Error);
    if (WIFSIGNALED(child.Status)) {
      return Fail("crash", "the second copy died of signal " + std::to_string(WTERMSIG(child.Status)));
    }
    if (!WIFEXITED(child.Status) || WEXITSTATUS(child.Status) != 0 || child.Output.size() != sizeof(CopyReport)) {
      return Fail("crash", "the second copy's process failed (status " + std::to_string(child.Status) + ")");
    }
    CopyReport report;
    std::memcpy(&report, child.Output.data(), sizeof report);
    if (!report.Exited) return Fail("second-copy", "the second copy was still running a second later");
    if (report.Code != 0) return Fail("exit", "the second copy exited with " + std::to_string(report.Code));
    if (report.Windows != 0) return Fail("second-copy", "the second copy opened a window");
    if (report.Took != 0) return Fail("second-copy", "the second copy took " + Ms(report.Took) + " to leave");
  }

  void Judge(const std::optional<int>& code) {
    const bool ended = verdict_.Ended >= 0;
    if (ended && code != 0) return Fail("exit", "the program exited with " + std::to_string(code.value_or(-1)));
    const bool mustEnd = oracle_.EndAt && *oracle_.EndAt < s_.Run;
    if (mustEnd && !ended) {
      return Fail("end", "still running at the end of the run, though it should have ended at " + Ms(*oracle_.EndAt) +
                             " after " + oracle_.WakeBy);
    }
    if (!mustEnd && ended) {
      return Fail("end", "ended at " + Ms(verdict_.Ended) + " without wake input before " +
                             Ms(oracle_.EndAt ? *oracle_.EndAt : s_.Run));
    }
    if (ended && verdict_.Ended != *oracle_.EndAt) {
      return Fail("end",
                  "ended at " + Ms(verdict_.Ended) + ", not at " + Ms(*oracle_.EndAt) + " after " + oracle_.WakeBy);
    }
  }

  const Sequence& s_;
  forms::sim::Desk desk_;
  SimPlatform sim_;
  Oracle oracle_;
  std::unique_ptr<Harness> harness_;
  Verdict verdict_;
  bool ranOut_ = false;
};

}  // namespace

Verdict Check(const Sequence& sequence) {
  if (!MonitorsValid(sequence)) return {"sequence", "a monitor change names no monitor"};
  return Runner(sequence).Go();
}

Verdict CheckIsolated(const Sequence& sequence) {
  const velumo_sim::ChildResult child = velumo_sim::RunInChild([&] {
    const Verdict v = Check(sequence);
    std::ostringstream out;
    out << v.Actions << ' ' << v.Events << ' ' << v.Ended << ' ' << v.ByClick << ' ' << v.Boxes << ' ' << v.Copies
        << ' ' << v.Kind << '\n'
        << v.Failure;
    return out.str();
  });
  if (!child.Error.empty()) return {"harness", child.Error};
  const int status = child.Status;
  const std::string& text = child.Output;
  if (WIFSIGNALED(status)) return {"crash", "died of signal " + std::to_string(WTERMSIG(status))};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {"crash", "the checking process failed (status " + std::to_string(status) + ")"};
  }
  Verdict v;
  std::istringstream in(text);
  in >> v.Actions >> v.Events >> v.Ended >> v.ByClick >> v.Boxes >> v.Copies;
  std::string kind;
  std::getline(in, kind);
  if (!kind.empty() && kind.front() == ' ') kind.erase(0, 1);
  v.Kind = kind;
  std::getline(in, v.Failure, '\0');
  return v;
}

}  // namespace velumo_fuzz
