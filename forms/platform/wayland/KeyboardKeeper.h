// Whether the keyboard stays with the program's windows on Wayland, and what to do when
// another program's surface took it. The backend tells it, once the events of a dispatch are
// handled, where the keyboard is: a move between our own surfaces comes as a leave and an
// enter, so only what holds after both counts.
//
// When the keyboard is elsewhere, the window that had it last takes it back where its surface
// can (a layer surface, by asking for the keyboard again), in a burst of at most kAttempts
// within kSpan, each waiting up to kWait for the keyboard to come back. When the surface has
// no way back, the burst is spent, or the message box is up (the box keeps the keyboard: no
// window takes it from the box), the window gives way, once.
#pragma once

#include <forms/Platform.h>

#include <cstdint>
#include <deque>
#include <optional>

namespace forms {

class KeyboardKeeper {
 public:
  using Micros = std::int64_t;  // monotonic
  static constexpr std::size_t kAttempts = 3;
  static constexpr Micros kSpan = 1'000'000;
  static constexpr Micros kWait = kSpan / kAttempts;

  // Where the keyboard is now.
  struct Place {
    WindowId Window = 0;  // one of our windows, or 0
    bool OnBox = false;   // our message box
  };
  // What the backend is to do: the window to take the keyboard back to, or to give way.
  struct Step {
    WindowId TakeBack = 0;
    WindowId GiveWay = 0;
  };

  // canTakeBack: whether the window that had the keyboard can ask for it again.
  Step Settle(Place place, bool boxUp, bool canTakeBack, Micros now);
  // Another program took the window's place by other signs than the keyboard: the pointer from
  // where it rested inside the window (a locker's input inhibitor on sway 1.7, which leaves the
  // keyboard with the clock), or the whole desk before the window was ever seen (a session
  // lock): the window gives way, once.
  Step TakenOver(WindowId window);
  // The window that had the keyboard went (hidden or destroyed by the program): losing the
  // keyboard with it is no one else's doing.
  void Forget(WindowId window);
  WindowId Holder() const { return holder_; }
  // When Settle is due with no event: the wait for the keyboard after an attempt ends.
  std::optional<Micros> Due() const { return waitUntil_; }

 private:
  WindowId holder_ = 0;  // the window of ours that had the keyboard last
  std::deque<Micros> attempts_;
  std::optional<Micros> waitUntil_;
  bool gaveWay_ = false;
};

}  // namespace forms
