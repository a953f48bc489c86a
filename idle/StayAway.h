// Whether the clock is to stay away although the session is idle: something inhibits idleness
// (a browser playing a video, a presentation), or the session is locked.
//
// Inhibitors are asked of the session bus: org.freedesktop.ScreenSaver's, which velumo-idle
// serves itself where no one else does (sway, labwc, a bare X session), so that what players
// ask of it holds; GNOME's session manager's (IsInhibited, for idleness); KDE's power manager's
// (HasInhibit). A lock: the desk's screen saver service (GetActive), logind's LockedHint of the
// session. The Wayland idle inhibitors of full-screen players are the compositor's, which then
// tells no idle at all (WaylandIdle.h).
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>


class StayAway {
 public:
  // Without a session bus, only the lock of logind (on the system bus) is asked.
  StayAway();
  ~StayAway();
  StayAway(const StayAway&) = delete;
  StayAway& operator=(const StayAway&) = delete;

  // The session bus's descriptor, to wait on; -1 without one.
  int Fd() const;
  // Handles what came on the bus; false when the bus went.
  bool Read();
  bool Flush();
  // Why the clock is to stay away now, in a few words; empty when it may show.
  std::string Why();
  // True once after the last inhibitor held of the service served here went: the idle time is
  // to be counted anew.
  bool TakeReleased();

  // The screen saver service's methods, and the bus's word of a name gone, for sd-bus.
  static int Inhibit(sd_bus_message* m, void* data, sd_bus_error* error);
  static int UnInhibit(sd_bus_message* m, void* data, sd_bus_error* error);
  static int GetActive(sd_bus_message* m, void* data, sd_bus_error* error);
  static int SimulateUserActivity(sd_bus_message* m, void* data, sd_bus_error* error);
  static int OwnerChanged(sd_bus_message* m, void* data, sd_bus_error* error);

 private:
  void Drop(std::uint32_t cookie);

  struct Held {
    std::string Sender, Application, Reason;
  };
  sd_bus* bus_ = nullptr;
  sd_bus* system_ = nullptr;
  bool serving_ = false;  // the screen saver service is ours
  sd_bus_slot* slots_[3] = {};
  std::map<std::uint32_t, Held> held_;
  std::uint32_t nextCookie_ = 1;
  bool released_ = false;
};
