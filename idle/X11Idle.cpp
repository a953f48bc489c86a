#include "X11Idle.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

xcb_sync_int64_t Value(std::int64_t v) {
  return {static_cast<int32_t>(v >> 32), static_cast<uint32_t>(v & 0xffffffff)};
}

class X11Idle final : public IdleWatch {
 public:
  X11Idle(xcb_connection_t* connection, xcb_sync_counter_t counter, uint8_t firstEvent, int seconds)
      : connection_(connection), counter_(counter), firstEvent_(firstEvent), milliseconds_(std::int64_t{seconds} * 1000),
        alarm_(xcb_generate_id(connection)) {
    const char* display = std::getenv("DISPLAY");
    name_ = std::string("the X server's IDLETIME on ") + (display ? display : "its display");
    screenSaverWasOn_ = ScreenSaverTimeout() > 0;
    Watch(false, true);
  }
  ~X11Idle() override { xcb_disconnect(connection_); }

  const char* Name() const override { return name_.c_str(); }
  int Fd() const override { return xcb_get_file_descriptor(connection_); }

  bool Read() override {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == firstEvent_ + XCB_SYNC_ALARM_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_sync_alarm_notify_event_t*>(event);
        if (notify->alarm == alarm_ && notify->state != XCB_SYNC_ALARMSTATE_DESTROYED) {
          // Idle once the counter reached the time set; active once it fell below it.
          Watch(!idle_, false);
          change_ = idle_ ? Change::Idle : Change::Active;
        }
      }
      std::free(event);
    }
    return xcb_connection_has_error(connection_) == 0;
  }

  std::optional<Change> Take() override { return std::exchange(change_, std::nullopt); }

  // The idle time is the server's, counted from the last input: a screen saver reset, as a
  // player sends while it plays, starts it anew.
  void Restart() override {
    change_.reset();
    xcb_force_screen_saver(connection_, XCB_SCREEN_SAVER_RESET);
    Watch(false, false);
  }

  bool Flush() override { return xcb_flush(connection_) > 0; }

  // The X screen saver turned off since velumo-idle started: what xdg-screensaver suspend does
  // on an X desk of no known kind while a video plays (xset s off), until it resumes it.
  std::string Inhibited() override {
    return screenSaverWasOn_ && ScreenSaverTimeout() == 0 ? "the X screen saver is off (xdg-screensaver suspend)" : "";
  }

 private:
  int ScreenSaverTimeout() {
    xcb_get_screen_saver_reply_t* reply =
        xcb_get_screen_saver_reply(connection_, xcb_get_screen_saver(connection_), nullptr);
    const int timeout = reply ? reply->timeout : 0;
    std::free(reply);
    return timeout;
  }

  // An alarm for the counter reaching the time set (towards idle), or falling below it.
  void Watch(bool forActive, bool create) {
    idle_ = forActive;
    xcb_sync_create_alarm_value_list_t a{};
    a.counter = counter_;
    a.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
    a.value = Value(forActive ? milliseconds_ - 1 : milliseconds_);
    a.testType = forActive ? XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON : XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
    a.delta = Value(0);
    a.events = 1;
    const uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE | XCB_SYNC_CA_TEST_TYPE |
                          XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS;
    if (create) {
      xcb_sync_create_alarm_aux(connection_, alarm_, mask, &a);
    } else {
      // The two lists have the same fields, in the same order.
      xcb_sync_change_alarm_aux(connection_, alarm_, mask, reinterpret_cast<const xcb_sync_change_alarm_value_list_t*>(&a));
    }
  }

  xcb_connection_t* connection_;
  xcb_sync_counter_t counter_;
  uint8_t firstEvent_;
  std::int64_t milliseconds_;
  xcb_sync_alarm_t alarm_;
  std::string name_;
  bool idle_ = false;  // what the alarm waits to end: an idle spell
  bool screenSaverWasOn_ = false;
  std::optional<Change> change_;
};

// The IDLETIME counter, or 0.
xcb_sync_counter_t IdleTimeCounter(xcb_connection_t* connection) {
  xcb_sync_list_system_counters_reply_t* list =
      xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection), nullptr);
  if (!list) return 0;
  // Each counter on the wire: its id, its resolution, the name's length, the name, padded to
  // four bytes. Read here by hand: libxcb's iterator takes the struct's size, padded to eight,
  // for the place of the name, and so misreads every counter after the first.
  constexpr std::size_t kFixed = 4 + 8 + 2;
  const auto* at = reinterpret_cast<const std::uint8_t*>(xcb_sync_list_system_counters_counters_iterator(list).data);
  xcb_sync_counter_t found = 0;
  for (std::uint32_t i = 0; i < list->counters_len; ++i) {
    xcb_sync_counter_t counter = 0;
    std::uint16_t length = 0;
    std::memcpy(&counter, at, sizeof counter);
    std::memcpy(&length, at + 12, sizeof length);
    if (std::string_view(reinterpret_cast<const char*>(at + kFixed), length) == "IDLETIME") found = counter;
    at += (kFixed + length + 3) / 4 * 4;
  }
  std::free(list);
  return found;
}

}  // namespace

std::unique_ptr<IdleWatch> WatchX11Idle(int seconds, std::string& problem) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    problem = "no X server to connect to";
    return nullptr;
  }
  const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
  xcb_sync_initialize_reply_t* initialized =
      sync && sync->present ? xcb_sync_initialize_reply(connection, xcb_sync_initialize(connection, 3, 1), nullptr)
                            : nullptr;
  const xcb_sync_counter_t counter = initialized ? IdleTimeCounter(connection) : 0;
  std::free(initialized);
  if (!counter) {
    xcb_disconnect(connection);
    problem = "the X server has no SYNC IDLETIME counter";
    return nullptr;
  }
  return std::make_unique<X11Idle>(connection, counter, sync->first_event, seconds);
}
