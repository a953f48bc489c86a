/*
 * Carries two streams through one object: the program's platform calls go on to sim_ once Call()
 * has counted them, and the desk's events go on to app_ once Event() has. User input takes
 * Record(), which also files the event in the innermost open list. Counting comes before
 * forwarding, so a spent budget is reported before the call or event that used it up is carried
 * out. SetEventSink() joins the two ends and has to run before events can flow.
 */
#include "Harness.h"

#include "Notation.h"

namespace velumo_fuzz {

using forms::TRect;
using forms::TShiftState;
using forms::WindowId;
using velumo_sim::GeometryText;

namespace {

// An empty rectangle passes wherever it lies, as it covers no pixels; shared edges count as
// inside.
bool Inside(const TRect& inner, const TRect& outer) {
  return inner.IsEmpty() || (inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right() <= outer.Right() &&
                             inner.Bottom() <= outer.Bottom());
}

// Draws through to the desk's canvas and checks that nothing lands outside the area painted.
class CheckingCanvas final : public forms::Canvas {
 public:
  CheckingCanvas(forms::Canvas& inner, const TRect& area, std::function<void(const std::string&)> fail)
      : inner_(inner), area_(area), fail_(std::move(fail)) {}
  void FillRect(const TRect& rect, forms::TColor color) override {
    if (!Inside(rect, area_)) {
      fail_("filled " + GeometryText(rect) + " outside the area painted, " + GeometryText(area_));
    }
    // Forwarded even after a failure, so the check changes nothing in what is drawn.
    inner_.FillRect(rect, color);
  }
  void DrawString(forms::FontId font, int x, int y, std::string_view text, forms::TColor color,
                  const TRect& clip) override {
    // The clip is judged rather than x and y: text may start outside the area as long as its clip
    // does not.
    if (!Inside(clip, area_)) {
      fail_("drew '" + std::string(text) + "' clipped to " + GeometryText(clip) + " outside the area painted, " +
            GeometryText(area_));
    }
    inner_.DrawString(font, x, y, text, color, clip);
  }

 private:
  forms::Canvas& inner_;
  TRect area_;
  std::function<void(const std::string&)> fail_;
};

}  // namespace

// Needs an open BeginInput(), since back() on an empty vector is undefined. Spans nest: events go
// to the innermost list alone, so what an inner span took is not in the outer one's result.
std::vector<Input> Harness::EndInput() {
  std::vector<Input> list = std::move(inputs_.back());
  inputs_.pop_back();
  return list;
}

void Harness::SetEventSink(forms::PlatformEvents* sink) {
  // Set before the desk gets this object as its sink, so the first event already has a target.
  // This call is not charged to the budget.
  app_ = sink;
  sim_.SetEventSink(sink ? this : nullptr);
}

WindowId Harness::OpenWindow(const forms::WindowParams& params) {
  Call();
  ++windowsOpened_;
  return sim_.OpenWindow(params);
}

void Harness::DestroyWindow(WindowId window) {
  Call();
  sim_.DestroyWindow(window);
}

void Harness::SetWindowVisible(WindowId window, bool visible) {
  Call();
  sim_.SetWindowVisible(window, visible);
}

void Harness::SetWindowBounds(WindowId window, const TRect& bounds) {
  Call();
  sim_.SetWindowBounds(window, bounds);
}

void Harness::SetWindowCaption(WindowId window, std::string_view caption) {
  Call();
  sim_.SetWindowCaption(window, caption);
}

void Harness::SetWindowColor(WindowId window, forms::TColor color) {
  Call();
  sim_.SetWindowColor(window, color);
}

void Harness::SetWindowBorderless(WindowId window, bool borderless) {
  Call();
  sim_.SetWindowBorderless(window, borderless);
}

void Harness::SetWindowStayOnTop(WindowId window, bool stayOnTop) {
  Call();
  sim_.SetWindowStayOnTop(window, stayOnTop);
}

void Harness::SetWindowAlpha(WindowId window, bool layered, forms::BYTE alpha) {
  Call();
  sim_.SetWindowAlpha(window, layered, alpha);
}

void Harness::SetWindowCursor(WindowId window, forms::TCursor cursor) {
  Call();
  sim_.SetWindowCursor(window, cursor);
}

void Harness::InvalidateRect(WindowId window, const TRect& rect) {
  Call();
  sim_.InvalidateRect(window, rect);
}

int Harness::DefaultTextHeight() {
  Call();
  return sim_.DefaultTextHeight();
}

forms::FontId Harness::OpenFont(const forms::FontSpec& face) {
  Call();
  return sim_.OpenFont(face);
}

void Harness::CloseFont(forms::FontId font) {
  Call();
  sim_.CloseFont(font);
}

forms::TextExtent Harness::MeasureText(forms::FontId font, std::string_view text) {
  Call();
  return sim_.MeasureText(font, text);
}

void Harness::StartTimer(forms::TimerId timer, unsigned intervalMs) {
  Call();
  sim_.StartTimer(timer, intervalMs);
}

void Harness::StopTimer(forms::TimerId timer) {
  Call();
  sim_.StopTimer(timer);
}

void Harness::RunLoop() {
  Call();
  sim_.RunLoop();
}

void Harness::QuitLoop() {
  Call();
  sim_.QuitLoop();
}

void Harness::ShowMessageBox(std::string_view text, std::string_view caption) {
  Call();
  ++boxes_;
  sim_.ShowMessageBox(text, caption);
}

std::vector<forms::MonitorId> Harness::Monitors() {
  Call();
  return sim_.Monitors();
}

TRect Harness::MonitorRect(forms::MonitorId monitor) {
  Call();
  return sim_.MonitorRect(monitor);
}

int Harness::MonitorDpi(forms::MonitorId monitor) {
  Call();
  return sim_.MonitorDpi(monitor);
}

forms::NamedMutex Harness::CreateNamedMutex(std::string_view name, bool initialOwner) {
  Call();
  return sim_.CreateNamedMutex(name, initialOwner);
}

bool Harness::CloseHandle(forms::THandle handle) {
  Call();
  return sim_.CloseHandle(handle);
}

forms::LocalTime Harness::Now() {
  Call();
  return sim_.Now();
}

std::string Harness::ExecutablePath() {
  Call();
  return sim_.ExecutablePath();
}

void Harness::Paint(WindowId window, forms::Canvas& canvas, const TRect& area) {
  Event();
  const auto it = sim_.Windows().find(window);
  if (it == sim_.Windows().end()) {
    fail_("paint", "painted window " + std::to_string(window) + ", which it does not have");
    return;
  }
  // Paint areas are relative to the window, so its desktop position is dropped: a window of 800 by
  // 600 at 1920,0 has a client area of that size at 0,0.
  const TRect client{0, 0, it->second.Params.Bounds.Width, it->second.Params.Bounds.Height};
  // Empty is tested apart because Inside() accepts it. The paint still goes ahead after this
  // failure.
  if (area.IsEmpty() || !Inside(area, client)) {
    fail_("paint", "painted " + GeometryText(area) + " on window " + std::to_string(window) +
                       ", whose client area is " + GeometryText(client));
  }
  // Lives for this one paint, so the program must not keep a pointer to it.
  CheckingCanvas checking(canvas, area, [this, window](const std::string& what) {
    fail_("paint", "window " + std::to_string(window) + " " + what);
  });
  app_->Paint(window, checking, area);
}

void Harness::MouseMove(WindowId window, int x, int y, TShiftState shift) {
  // Recorded before the program sees it, so the list holds the event even if the handler throws.
  Record({Input::Move, window, x, y, false, shift.Bits()});
  app_->MouseMove(window, x, y, shift);
}

void Harness::MouseDown(WindowId window, forms::TMouseButton button, int x, int y, TShiftState shift) {
  // Any button but mbRight is recorded as a left one.
  Record({Input::Down, window, x, y, button == forms::TMouseButton::mbRight, shift.Bits()});
  app_->MouseDown(window, button, x, y, shift);
}

void Harness::MouseUp(WindowId window, forms::TMouseButton button, int x, int y, TShiftState shift) {
  Record({Input::Up, window, x, y, button == forms::TMouseButton::mbRight, shift.Bits()});
  app_->MouseUp(window, button, x, y, shift);
}

void Harness::KeyDown(WindowId window, forms::WORD key, TShiftState shift) {
  Record({Input::KeyDown, window, 0, 0, false, shift.Bits(), key});
  app_->KeyDown(window, key, shift);
}

void Harness::KeyChar(WindowId window, char ch) {
  // Characters come without a shift state, so the record holds 0, as Oracle::KeyStep expects.
  Record({Input::KeyChar, window, 0, 0, false, 0, 0, ch});
  app_->KeyChar(window, ch);
}

void Harness::TimerFired(forms::TimerId timer) {
  // Timers count against the event budget but are not recorded, so the lists hold user input
  // alone.
  Event();
  app_->TimerFired(timer);
}

void Harness::CloseRequested(WindowId window) {
  Event();
  app_->CloseRequested(window);
}

void Harness::Displaced(WindowId window) {
  Event();
  app_->Displaced(window);
}

void Harness::ScaleChanged(WindowId window, int dpi) {
  Event();
  app_->ScaleChanged(window, dpi);
}

void Harness::Call() {
  ++calls_;
  // Equality makes this report once. With a budget of 1000, call 1000 reports and asks the desk to
  // stop, calls up to 4000 still go through, and from call 4001 on every call throws, which gets
  // out of a loop that never returns to the desk.
  if (calls_ == callBudget_) {
    fail_("hang", "the program made " + std::to_string(calls_) + " platform calls");
    sim_.Stop();
  }
  if (calls_ > 4 * callBudget_) throw Runaway{};
}

void Harness::Event() {
  // Unlike Call(), this never throws, and the event that reaches the budget is still delivered.
  if (++events_ == eventBudget_) {
    fail_("hang", "the program was handed " + std::to_string(events_) + " events");
    sim_.Stop();
  }
}

void Harness::Record(Input e) {
  Event();
  // Outside a BeginInput() span the event is counted but not kept.
  if (!inputs_.empty()) inputs_.back().push_back(e);
}

}  // namespace velumo_fuzz
