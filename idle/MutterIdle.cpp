/*
 * Turns the signals of GNOME's idle monitor into Idle and Active changes. Start subscribes to
 * WatchFired and adds an idle watch; Read runs the bus, which calls Fired, and Fired leaves the
 * change in change_ for Take. The user-active watch is added only once the idle one has fired.
 * Watch ids tie the signals to the two watches, 0 meaning that there is none.
 */
#include "MutterIdle.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <utility>

namespace {

constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

class MutterIdle final : public IdleWatch {
 public:
  MutterIdle(sd_bus* bus, int seconds) : bus_(bus), milliseconds_(std::uint64_t(seconds) * 1000) {}
  ~MutterIdle() override {
    // The slot goes before the connection it belongs to, which this object owns from its
    // construction on.
    sd_bus_slot_unref(fired_);
    sd_bus_flush_close_unref(bus_);
  }

  bool Start(std::string& problem) {
    // The match comes before the watch, so that a watch firing at once is not missed.
    if (sd_bus_match_signal(bus_, &fired_, kService, kPath, kInterface, "WatchFired", Fired, this) < 0 ||
        !Add("AddIdleWatch", idleWatch_, milliseconds_)) {
      problem = "no GNOME idle monitor (org.gnome.Mutter.IdleMonitor) on the session bus";
      return false;
    }
    return true;
  }

  const char* Name() const override { return "org.gnome.Mutter.IdleMonitor on the session bus"; }
  int Fd() const override { return sd_bus_get_fd(bus_); }

  bool Read() override {
    int r = 0;
    // Each sd_bus_process handles at most one message; 0 means that nothing is left, a negative
    // value that the connection failed.
    while ((r = sd_bus_process(bus_, nullptr)) > 0) {
    }
    return r >= 0;
  }

  std::optional<Change> Take() override { return std::exchange(change_, std::nullopt); }

  // Mutter's idle time is the input's, and cannot be started anew: the next spell counts from
  // the next input on.
  void Restart() override {
    // A change not yet taken belongs to the old spell. Its user-active watch goes too, so the end
    // of that spell is not told.
    change_.reset();
    Remove(activeWatch_);
    Remove(idleWatch_);
    Add("AddIdleWatch", idleWatch_, milliseconds_);
  }

  bool Flush() override { return sd_bus_flush(bus_) >= 0; }

 private:
  static int Fired(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdle*>(data);
    std::uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) < 0) return 0;
    // A firing whose id is neither of the two is passed over.
    if (id && id == self->idleWatch_) {
      self->change_ = Change::Idle;
      // The spell ends at the next input.
      self->Add("AddUserActiveWatch", self->activeWatch_, std::nullopt);
    } else if (id && id == self->activeWatch_) {
      self->activeWatch_ = 0;  // a user-active watch fires once
      self->change_ = Change::Active;
    }
    return 0;
  }

  bool Add(const char* method, std::uint32_t& id, std::optional<std::uint64_t> interval) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // With an interval the method gets one 64-bit argument ("t"), without one an empty signature.
    const int r = interval ? sd_bus_call_method(bus_, kService, kPath, kInterface, method, &error, &reply, "t", *interval)
                           : sd_bus_call_method(bus_, kService, kPath, kInterface, method, &error, &reply, "");
    const bool ok = r >= 0 && sd_bus_message_read(reply, "u", &id) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return ok;
  }
  void Remove(std::uint32_t& id) {
    if (!id) return;
    sd_bus_call_method(bus_, kService, kPath, kInterface, "RemoveWatch", nullptr, nullptr, "u", id);
    // Zeroed so that a late signal of the removed watch matches nothing in Fired.
    id = 0;
  }

  sd_bus* bus_;
  std::uint64_t milliseconds_;
  sd_bus_slot* fired_ = nullptr;
  std::uint32_t idleWatch_ = 0;
  std::uint32_t activeWatch_ = 0;
  std::optional<Change> change_;
};

}  // namespace

std::unique_ptr<IdleWatch> WatchMutterIdle(int seconds, std::string& problem) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    problem = "no session bus to ask GNOME's idle monitor (org.gnome.Mutter.IdleMonitor)";
    return nullptr;
  }
  auto watch = std::make_unique<MutterIdle>(bus, seconds);
  // On failure the watch is destroyed here, and the bus is closed with it.
  if (!watch->Start(problem)) return nullptr;
  return watch;
}
