#include "X11Idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

XSyncValue Value(std::int64_t v) {
  XSyncValue value;
  XSyncIntsToValue(&value, static_cast<unsigned>(v & 0xffffffff), static_cast<int>(v >> 32));
  return value;
}

class X11Idle final : public IdleWatch {
 public:
  X11Idle(Display* display, XSyncCounter counter, int eventBase, int seconds)
      : display_(display), counter_(counter), eventBase_(eventBase), milliseconds_(std::int64_t{seconds} * 1000),
        name_(std::string("the X server's IDLETIME on ") + DisplayString(display)) {
    Restart();
  }
  ~X11Idle() override {
    if (alarm_) XSyncDestroyAlarm(display_, alarm_);
    XCloseDisplay(display_);
  }

  const char* Name() const override { return name_.c_str(); }
  int Fd() const override { return ConnectionNumber(display_); }

  bool Read() override {
    // A lost connection ends in Xlib's I/O error handler, which main sets to end the watch.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != eventBase_ + XSyncAlarmNotify) continue;
      const auto& notify = reinterpret_cast<const XSyncAlarmNotifyEvent&>(event);
      if (notify.alarm != alarm_ || notify.state == XSyncAlarmDestroyed) continue;
      // Idle once the counter reached the time set; active once it fell below it.
      Watch(!idle_);
      change_ = idle_ ? Change::Idle : Change::Active;
    }
    return true;
  }

  std::optional<Change> Take() override { return std::exchange(change_, std::nullopt); }

  // The server's idle time is the input's: it cannot be started anew, so the next spell is
  // counted from the next input on.
  void Restart() override {
    change_.reset();
    Watch(false);
  }

  bool Flush() override {
    XFlush(display_);
    return true;
  }

 private:
  // An alarm for the counter reaching the time set (towards idle) or falling below it.
  void Watch(bool forActive) {
    idle_ = forActive;
    XSyncAlarmAttributes a{};
    a.trigger.counter = counter_;
    a.trigger.value_type = XSyncAbsolute;
    a.trigger.wait_value = Value(forActive ? milliseconds_ - 1 : milliseconds_);
    a.trigger.test_type = forActive ? XSyncNegativeComparison : XSyncPositiveComparison;
    a.delta = Value(0);
    a.events = True;
    const unsigned long mask = XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents;
    if (alarm_) {
      XSyncChangeAlarm(display_, alarm_, mask, &a);
    } else {
      alarm_ = XSyncCreateAlarm(display_, mask, &a);
    }
  }

  Display* display_;
  XSyncCounter counter_;
  int eventBase_;
  std::int64_t milliseconds_;
  std::string name_;
  XSyncAlarm alarm_ = 0;
  bool idle_ = false;  // what the alarm waits to end: an idle spell
  std::optional<Change> change_;
};

}  // namespace

std::unique_ptr<IdleWatch> WatchX11Idle(int seconds, std::string& problem) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    problem = "no X display to connect to";
    return nullptr;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  XSyncCounter idleTime = 0;
  if (XSyncQueryExtension(display, &eventBase, &errorBase) && XSyncInitialize(display, &major, &minor)) {
    int count = 0;
    XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
    for (int i = 0; i < count; ++i) {
      if (std::strcmp(counters[i].name, "IDLETIME") == 0) idleTime = counters[i].counter;
    }
    if (counters) XSyncFreeSystemCounterList(counters);
  }
  if (!idleTime) {
    problem = std::string("the X server at ") + DisplayString(display) + " has no SYNC IDLETIME counter";
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<X11Idle>(display, idleTime, eventBase, seconds);
}
