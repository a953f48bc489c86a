/*
 * Plays one Windows process in virtual time: Pump picks the next moment from the scheduled actions
 * and the timers, moves the shared desk there, runs both and then paints. Actions usually call the
 * User methods, which keep pointer, buttons, capture and active window up to date and pass the
 * resulting events to the sink. Windows are looked up by id, with 0 for none, and zOrder_ must
 * list exactly the ids in windows_. Event handlers may call back into this class, even to run a
 * nested loop, so state is settled before a handler is called where that matters.
 */
#include "SimPlatform.h"

#include <algorithm>
#include <stdexcept>

#include <DirtyRects.h>

#include "SimFonts.h"

namespace forms::sim {

namespace {
// Drops the older half in one go when the record is full: at 1024 entries the first 512 go, so the
// costly shift happens once in 512 additions rather than at each one.
template <class T>
void Record(std::vector<T>& record, T entry) {
  if (record.size() == SimWindow::kRecorded) record.erase(record.begin(), record.begin() + SimWindow::kRecorded / 2);
  record.push_back(std::move(entry));
}
}  // namespace

// Keeps the text drawn, with its position and clip, in the window's record; fills leave no trace.
class SimPlatform::Canvas final : public forms::Canvas {
 public:
  explicit Canvas(SimWindow& window) : window_(window) {}
  void FillRect(const TRect&, TColor) override {}
  void DrawString(FontId, int x, int y, std::string_view text, TColor, const TRect& clip) override {
    Record(window_.Drawn, DrawnText{std::string(text), x, y, clip});
  }

 private:
  SimWindow& window_;
};

// Timers count from start_, the desk time at which this process began, so its ticks are aligned to
// its own start and not to the desk's.
SimPlatform::SimPlatform(Desk& desk, int copy) : desk_(desk), copy_(copy), start_(desk.Now()) {}

SimPlatform::~SimPlatform() {
  // A name opened twice has two entries here and is released twice, which keeps the desk's handle
  // count right.
  for (const auto& [handle, name] : handles_) desk_.ReleaseObject(name, copy_);
}

void SimPlatform::At(Micros t, std::function<void()> action) { actions_.emplace(t, std::move(action)); }

// Event loop.

void SimPlatform::RunLoop() {
  Pump([this] { return quit_ || stopped_; });
}

void SimPlatform::ShowMessageBox(std::string_view text, std::string_view caption) {
  // Once the loop is ending, a box would have nobody to close it, so none is shown.
  if (quit_ || stopped_) return;
  box_ = SimMessageBox{std::string(text), std::string(caption)};
  // A nested loop: actions, timers and paints go on while the box is up, and an action that calls
  // UserKey can close it.
  Pump([this] { return !box_ || quit_ || stopped_; });
  box_.reset();
}

void SimPlatform::Pump(const std::function<bool()>& done) {
  PaintInvalid();
  while (!done()) {
    std::optional<Micros> next;
    if (!actions_.empty()) next = actions_.begin()->first;
    // NextFire counts from the process start, so start_ turns it into desk time. value_or covers
    // the case with no action, where both sides of min are the tick.
    if (const auto tick = timers_.NextFire()) next = std::min(next.value_or(start_ + *tick), start_ + *tick);
    // With neither an action nor a timer left, nothing could make done() true, so a hung test
    // fails here instead of spinning.
    if (!next) throw std::logic_error("the simulated process waits for nothing, forever");
    // An action scheduled for a moment already past runs now, because the desk refuses to go back.
    desk_.AdvanceTo(std::max(*next, desk_.Now()));
    RunActionsAt(desk_.Now(), done);
    FireTimersAt(desk_.Now(), done);
    PaintInvalid();
  }
}

void SimPlatform::RunActionsAt(Micros t, const std::function<bool()>& done) {
  // done() is asked before each action, so one that ends the loop leaves the later ones in the
  // queue. An action that schedules another for this same instant gets it run in this pass.
  while (!done() && !actions_.empty() && actions_.begin()->first <= t) {
    // The action leaves the queue before it runs: it may show a message box, whose nested loop
    // would otherwise find it at the front and run it again.
    auto action = std::move(actions_.begin()->second);
    actions_.erase(actions_.begin());
    action();
  }
}

void SimPlatform::FireTimersAt(Micros t, const std::function<bool()>& done) {
  const Micros now = t - start_;
  // An action can stop the clock between two ticks; timers then wait for the next tick boundary.
  if (done() || now % TickTimers::kTick != 0) return;
  // done() is asked again after each handler, so a timer that ends the loop keeps the rest of this
  // tick's timers from firing.
  for (auto id = timers_.TakeNextDue(now); id; id = done() ? std::nullopt : timers_.TakeNextDue(now, *id)) {
    if (events_) events_->TimerFired(*id);
  }
}

void SimPlatform::StartTimer(TimerId timer, unsigned intervalMs) {
  timers_.Start(timer, intervalMs, desk_.Now() - start_);
}

// Windows and painting.

SimWindow* SimPlatform::Find(WindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

void SimPlatform::InvalidateAll(SimWindow& window) {
  // One rectangle in client coordinates replaces whatever areas were pending, since it covers the
  // whole window.
  window.Invalid.assign(1, {0, 0, window.Params.Bounds.Width, window.Params.Bounds.Height});
}

WindowId SimPlatform::OpenWindow(const WindowParams& params) {
  const WindowId id = nextWindow_++;
  SimWindow& window = windows_[id];
  window.Params = params;
  InvalidateAll(window);
  // A new window goes on top and takes the keyboard.
  zOrder_.push_back(id);
  active_ = id;
  return id;
}

void SimPlatform::DestroyWindow(WindowId window) {
  windows_.erase(window);
  // The id must leave zOrder_ before ActivateTopmost runs, which looks up each listed id with at()
  // and would throw on a stale one.
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), window), zOrder_.end());
  if (capture_ == window) capture_ = 0;
  if (active_ == window) ActivateTopmost();
}

void SimPlatform::ActivateTopmost() {
  // Stays 0 when no visible window is left, and keys then go nowhere.
  active_ = 0;
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend() && !active_; ++it) {
    if (windows_.at(*it).Visible) active_ = *it;
  }
}

void SimPlatform::SetWindowVisible(WindowId window, bool visible) {
  SimWindow* w = Find(window);
  if (!w || w->Visible == visible) return;
  w->Visible = visible;
  if (visible) {
    // Hiding discarded the pending areas and InvalidateRect ignores hidden windows, so the whole
    // window is due for painting. Its place in zOrder_ does not change.
    InvalidateAll(*w);
    active_ = window;
  } else {
    w->Invalid.clear();
    if (capture_ == window) capture_ = 0;
    if (active_ == window) ActivateTopmost();
  }
}

void SimPlatform::SetWindowBounds(WindowId window, const TRect& bounds) {
  SimWindow* w = Find(window);
  if (!w) return;
  // A pure move keeps the contents and causes no paint.
  const bool resized = bounds.Width != w->Params.Bounds.Width || bounds.Height != w->Params.Bounds.Height;
  w->Params.Bounds = bounds;
  if (resized) InvalidateAll(*w);
}

void SimPlatform::SetWindowCaption(WindowId window, std::string_view caption) {
  if (SimWindow* w = Find(window)) w->Params.Caption = caption;
}

void SimPlatform::SetWindowColor(WindowId window, TColor color) {
  if (SimWindow* w = Find(window)) w->Params.Color = color;
}

void SimPlatform::SetWindowBorderless(WindowId window, bool borderless) {
  if (SimWindow* w = Find(window)) w->Params.Borderless = borderless;
}

void SimPlatform::SetWindowStayOnTop(WindowId window, bool stayOnTop) {
  if (SimWindow* w = Find(window)) w->Params.StayOnTop = stayOnTop;
}

void SimPlatform::SetWindowAlpha(WindowId window, bool layered, BYTE alpha) {
  if (SimWindow* w = Find(window)) {
    w->Params.Layered = layered;
    w->Params.Alpha = alpha;
  }
}

void SimPlatform::SetWindowCursor(WindowId window, TCursor cursor) {
  if (SimWindow* w = Find(window)) w->Params.Cursor = cursor;
}

void SimPlatform::InvalidateRect(WindowId window, const TRect& rect) {
  SimWindow* w = Find(window);
  if (w && w->Visible) AddDirty(w->Invalid, rect, {0, 0, w->Params.Bounds.Width, w->Params.Bounds.Height});
}

void SimPlatform::PaintInvalid() {
  if (!events_) return;
  for (auto& [id, window] : windows_) {
    if (!window.Visible || window.Invalid.empty()) continue;
    // The list is taken out before painting, so areas that a Paint handler invalidates collect in
    // a fresh list instead of changing the one being walked.
    const std::vector<TRect> areas = std::move(window.Invalid);
    window.Invalid.clear();
    for (const TRect& area : areas) {
      Canvas canvas(window);
      events_->Paint(id, canvas, area);
      Record(window.Painted, area);
    }
  }
}

// Text.

FontId SimPlatform::OpenFont(const FontSpec& face) {
  const FontId id = nextFont_++;
  fonts_[id] = face;
  return id;
}

TextExtent SimPlatform::MeasureText(FontId font, std::string_view text) {
  // Counted before the font check, so measurements on a desk without fonts count too.
  ++measurements_;
  if (desk_.FontsMissing) return {};
  return MeasureSimText(fonts_.at(font), text);
}

// The user.

TShiftState SimPlatform::ButtonState() const { return TShiftState::FromBits(buttons_); }

WindowId SimPlatform::WindowAtPointer() const {
  // Walks from the top down, so where windows overlap the upper one is found.
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
    const SimWindow& w = windows_.at(*it);
    if (w.Visible && w.Params.Bounds.Contains(pointerX_, pointerY_)) return *it;
  }
  return 0;
}

TCursor SimPlatform::PointerShape() const {
  const WindowId under = capture_ ? capture_ : WindowAtPointer();
  return under ? windows_.at(under).Params.Cursor : crDefault;
}

void SimPlatform::MovePointer(int desktopX, int desktopY) {
  if (desktopX == pointerX_ && desktopY == pointerY_) return;
  pointerX_ = desktopX;
  pointerY_ = desktopY;
  // With a button held, the capturing window gets the move even outside its bounds: with its left
  // edge at 100, a pointer at 90 is reported as x = -10.
  const WindowId target = capture_ ? capture_ : WindowAtPointer();
  if (!target || !events_) return;
  const TRect& b = windows_.at(target).Params.Bounds;
  events_->MouseMove(target, pointerX_ - b.Left, pointerY_ - b.Top, ButtonState());
}

namespace {
// The bits are those of the shift state itself, so ButtonState can convert buttons_ directly.
unsigned ButtonBit(TMouseButton button) {
  switch (button) {
    case TMouseButton::mbLeft: return static_cast<unsigned>(ssLeft);
    case TMouseButton::mbRight: return static_cast<unsigned>(ssRight);
    case TMouseButton::mbMiddle: return static_cast<unsigned>(ssMiddle);
  }
  return 0;
}
}  // namespace

void SimPlatform::UserMove(WindowId window, int x, int y) {
  if (const SimWindow* w = Find(window)) MovePointer(w->Params.Bounds.Left + x, w->Params.Bounds.Top + y);
}

void SimPlatform::UserPress(WindowId window, int x, int y, TMouseButton button) {
  UserMove(window, x, y);
  // The press goes to the topmost window at that point, which is another one than named if it
  // covers the spot, or to the window that already has the capture.
  const WindowId target = capture_ ? capture_ : WindowAtPointer();
  if (!target || !events_) return;
  capture_ = target;
  buttons_ |= ButtonBit(button);
  const TRect& b = windows_.at(target).Params.Bounds;
  TShiftState shift = ButtonState();
  // Double clicks are judged in desktop coordinates and virtual time, so tests control them
  // exactly.
  if (doubleClicks_.Press(target, button, pointerX_, pointerY_, desk_.Now())) shift = shift | ssDouble;
  events_->MouseDown(target, button, pointerX_ - b.Left, pointerY_ - b.Top, shift);
}

void SimPlatform::UserRelease(WindowId window, int x, int y, TMouseButton button) {
  UserMove(window, x, y);
  // The target is read before the capture is dropped, so the window that got the press also gets
  // the release. Capture lasts until the last button is up, and the state sent no longer contains
  // the released button.
  const WindowId target = capture_ ? capture_ : WindowAtPointer();
  buttons_ &= ~ButtonBit(button);
  if (buttons_ == 0) capture_ = 0;
  if (!target || !events_) return;
  const TRect& b = windows_.at(target).Params.Bounds;
  events_->MouseUp(target, button, pointerX_ - b.Left, pointerY_ - b.Top, ButtonState());
}

void SimPlatform::UserKey(const SimKey& key) {
  if (box_) {
    // The box's OK button takes Return, Space and Escape; other keys do nothing there.
    const bool plain = !key.Shift.Contains(ssCtrl) && !key.Shift.Contains(ssAlt);
    if (plain && (key.VirtualKey == VK_RETURN || key.VirtualKey == VK_SPACE || key.VirtualKey == VK_ESCAPE)) box_.reset();
    return;
  }
  if (!active_ || !events_) return;
  // The KeyDown handler may activate another window or destroy this one, so the target is fixed
  // first and looked up again before its character is sent.
  const WindowId target = active_;
  events_->KeyDown(target, key.VirtualKey, key.Shift);
  if (key.Char && events_ && Find(target)) events_->KeyChar(target, *key.Char);
}

void SimPlatform::UserActivate(WindowId window) {
  if (const SimWindow* w = Find(window); w && w->Visible) active_ = window;
}

void SimPlatform::Displace(WindowId window) {
  const SimWindow* w = Find(window);
  if (!w || !w->Visible) return;
  // No other window of this process is activated, unlike when a window is hidden or destroyed.
  if (active_ == window) active_ = 0;
  if (events_) events_->Displaced(window);
}

void SimPlatform::UserChar(char ch) {
  if (!box_ && active_ && events_) events_->KeyChar(active_, ch);
}

void SimPlatform::ParentDestroyed(WindowId window) {
  if (!Find(window)) return;
  // The window goes first, so the handler is told about one that no longer exists here.
  DestroyWindow(window);
  if (events_) events_->CloseRequested(window);
}

// Monitors, kernel objects, time.

int SimPlatform::DefaultTextHeight() {
  const std::vector<MonitorId> present = Monitors();
  const int dpi = present.empty() ? 96 : MonitorDpi(present.front());
  // Adding half of 96 rounds to the nearest pixel: 13 at 144 dpi is (1872 + 48) / 96 = 20.
  return (desk_.TextHeight * dpi + 48) / 96;
}

std::vector<MonitorId> SimPlatform::Monitors() {
  std::vector<MonitorId> ids;
  for (std::size_t i = 0; i < desk_.Monitors().size(); ++i) {
    // Ids are desk indexes and are not renumbered: with the middle one of three monitors gone, the
    // result is 0 and 2.
    if (desk_.Monitors()[i].Present) ids.push_back(static_cast<MonitorId>(i));
  }
  return ids;
}

TRect SimPlatform::MonitorRect(MonitorId monitor) { return desk_.Monitors().at(monitor).Rect; }

void SimPlatform::ScaleMonitor(std::size_t index, int dpi) {
  desk_.SetMonitorDpi(index, dpi);
  const std::vector<MonitorId> present = Monitors();
  auto area = [](const TRect& a, const TRect& b) {
    const TRect common = Intersection(a, b);
    return static_cast<long long>(common.Width) * common.Height;
  };
  for (const auto& [id, window] : windows_) {
    // Child windows are not told; top-level ones are, even when hidden.
    if (window.Params.ParentWindow != 0) continue;
    const TRect& bounds = window.Params.Bounds;
    const auto most = std::max_element(present.begin(), present.end(), [&](MonitorId a, MonitorId b) {
      return area(bounds, MonitorRect(a)) < area(bounds, MonitorRect(b));
    });
    // A window 400 pixels wide on monitor 0 and 200 on monitor 1 hears of changes to 0 alone. On a
    // tie the lower index wins, and the area test leaves out a window that lies on no monitor.
    if (most != present.end() && *most == index && area(bounds, MonitorRect(*most)) > 0 && events_) {
      events_->ScaleChanged(id, dpi);
    }
  }
}

NamedMutex SimPlatform::CreateNamedMutex(std::string_view name, bool initialOwner) {
  const std::string key(name);
  const bool existed = desk_.OpenObject(key, copy_, initialOwner);
  nextHandle_ += 4;  // handle values, as on Windows, are multiples of 4
  handles_[nextHandle_] = key;
  return {nextHandle_, existed};
}

bool SimPlatform::CloseHandle(THandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return false;
  desk_.ReleaseObject(it->second, copy_);
  handles_.erase(it);
  return true;
}

LocalTime SimPlatform::Now() {
  // The wall clock includes jumps, while timers run on the desk's virtual time and do not notice
  // them.
  const TDateTime now = desk_.WallClock();
  WORD year, month, day, hour, minute, second, ms;
  DecodeDate(now, year, month, day);
  DecodeTime(now, hour, minute, second, ms);
  return {year, month, day, hour, minute, second, ms};
}

}  // namespace forms::sim
