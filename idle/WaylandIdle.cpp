/*
 * Learns of idleness from a Wayland compositor, through ext-idle-notify-v1 where offered and KDE's
 * older protocol otherwise. Start collects the globals in one roundtrip and has Restart create the
 * idle object. From then on Read takes in events without blocking and dispatches them; the
 * listeners go through Told, which stores the latest change for Take. Requests are only queued
 * until Flush sends them.
 */
#include "WaylandIdle.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "ext-idle-notify-v1-client.h"
#include "idle-client.h"

namespace {

class WaylandIdle final : public IdleWatch {
 public:
  WaylandIdle(wl_display* display, int seconds) : display_(display), milliseconds_(static_cast<uint32_t>(seconds) * 1000) {}
  ~WaylandIdle() override {
    // The idle object first, then the globals, and the connection last, since each destroy call
    // still needs it.
    Drop();
    if (notifier_) ext_idle_notifier_v1_destroy(notifier_);
    if (kde_) org_kde_kwin_idle_destroy(kde_);
    if (seat_) wl_seat_destroy(seat_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
  }

  // Finds the globals; false when neither protocol is there.
  bool Start(std::string& problem) {
    // Static, as libwayland keeps the pointer and not a copy; the same goes for the listeners in
    // Restart.
    static const wl_registry_listener listener{Global, [](void*, wl_registry*, uint32_t) {}};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // Global runs within this roundtrip, so the seat and notifier pointers are settled once it
    // returns.
    if (wl_display_roundtrip(display_) < 0) {
      problem = "the Wayland compositor did not answer";
      return false;
    }
    // The seat is needed with either protocol, as the idle object is made for one.
    if (!seat_ || (!notifier_ && !kde_)) {
      problem = "the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle";
      return false;
    }
    name_ = std::string(notifier_ ? "ext-idle-notify-v1" : "org_kde_kwin_idle") + " on " + Socket();
    Restart();
    return Flush();
  }

  const char* Name() const override { return name_.c_str(); }
  int Fd() const override { return wl_display_get_fd(display_); }

  bool Read() override {
    // Non-zero means that events are already queued: they are dispatched below, and the socket is
    // left for the next call.
    if (wl_display_prepare_read(display_) == 0) {
      // A successful prepare has to be followed by a read or a cancel. The poll with no timeout
      // decides which, so that the call does not block when nothing came.
      pollfd ready{Fd(), POLLIN, 0};
      if (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0) return false;
      } else {
        wl_display_cancel_read(display_);
        if (ready.revents & (POLLERR | POLLHUP)) return false;
      }
    }
    // The listeners run here, on what was read just now or was queued before.
    return wl_display_dispatch_pending(display_) >= 0;
  }

  std::optional<Change> Take() override { return std::exchange(change_, std::nullopt); }

  void Restart() override {
    // Destroying the old object ends its events, and the new one starts the count. A change from
    // the old one, not yet taken, is cleared as well.
    Drop();
    change_.reset();
    if (notifier_) {
      static const ext_idle_notification_v1_listener listener{[](void* data, ext_idle_notification_v1*) { Told(data, Change::Idle); },
                                                              [](void* data, ext_idle_notification_v1*) { Told(data, Change::Active); }};
      notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, milliseconds_, seat_);
      ext_idle_notification_v1_add_listener(notification_, &listener, this);
    } else {
      static const org_kde_kwin_idle_timeout_listener listener{[](void* data, org_kde_kwin_idle_timeout*) { Told(data, Change::Idle); },
                                                                [](void* data, org_kde_kwin_idle_timeout*) { Told(data, Change::Active); }};
      timeout_ = org_kde_kwin_idle_get_idle_timeout(kde_, seat_, milliseconds_);
      org_kde_kwin_idle_timeout_add_listener(timeout_, &listener, this);
    }
  }

  // EAGAIN means that the socket is full for now, not that the compositor is gone; the rest stays
  // buffered for a later flush.
  bool Flush() override { return wl_display_flush(display_) >= 0 || errno == EAGAIN; }

 private:
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandIdle*>(data);
    const std::string_view what = interface;
    if (what == ext_idle_notifier_v1_interface.name) {
      self->notifier_ = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (what == org_kde_kwin_idle_interface.name) {
      self->kde_ = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    } else if (what == wl_seat_interface.name && !self->seat_) {
      // The first seat announced is kept and later ones are ignored. Version 1 is enough, as the
      // seat is only passed on as an argument.
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 1u)));
    }
  }
  static void Told(void* data, Change change) { static_cast<WaylandIdle*>(data)->change_ = change; }

  void Drop() {
    if (notification_) ext_idle_notification_v1_destroy(notification_);
    if (timeout_) org_kde_kwin_idle_timeout_release(timeout_);
    // Cleared so that a second call, such as the destructor's after Restart, finds only live
    // objects.
    notification_ = nullptr;
    timeout_ = nullptr;
  }
  // For the name shown in messages only; it falls back to the name libwayland itself uses when the
  // variable is unset.
  static std::string Socket() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
  }

  wl_display* display_;
  // A day, 86,400,000 ms, fits well within 32 bits.
  uint32_t milliseconds_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  org_kde_kwin_idle* kde_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle_timeout* timeout_ = nullptr;
  std::optional<Change> change_;
  std::string name_;
};

}  // namespace

std::unique_ptr<IdleWatch> WatchWaylandIdle(int seconds, std::string& problem) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    problem = "no Wayland compositor to connect to";
    return nullptr;
  }
  // The watch owns the display from here on, so a failed Start disconnects it through the
  // destructor.
  auto watch = std::make_unique<WaylandIdle>(display, seconds);
  if (!watch->Start(problem)) return nullptr;
  return watch;
}
