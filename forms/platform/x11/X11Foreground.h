// What Windows gives a top-most foreground window for free, held on X: the program's windows
// stay above every other client's managed window, and the keyboard stays with them.
//
// Stacking: every change in the root window's stack (a window mapped, raised, restacked) is
// watched; when another client's window that is not override-redirect ends above one of ours,
// ours are raised again, bottom first, so the message box ends on top. Override-redirect
// windows of others (menus, notifications, screen lockers) may stay above. Against a window
// manager that keeps restacking, raising gives up for a while after a burst of attempts.
//
// The keyboard: when the focus leaves our windows for another client's window, it is taken
// back at once. A keyboard grab (a screen locker's, a window manager's key binding) is let
// be: nothing here grabs the keyboard or the pointer, so a locker locks as it would without
// us, and the pointer stays free over monitors the clock does not cover. A focus that moves
// to another client's window while a grab holds is followed there, and taken back when the
// grab ends. Against a window manager that keeps taking the focus, a burst of attempts is
// made; once it is spent, the window is reported displaced, once, and the focus let be.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace forms {

class X11Foreground {
 public:
  using Micros = std::int64_t;
  // ours: our mapped windows, bottom to top; focus: the one that should have the keyboard;
  // displaced: called once when the focus cannot be taken back.
  X11Foreground(Display* display, std::function<std::vector<::Window>()> ours, std::function<::Window()> focus,
                std::function<void()> displaced);

  // An event of the root window's substructure.
  void RootEvent(const XEvent& event, Micros now);
  // A FocusIn or FocusOut of one of our windows, or of the window followed under a grab.
  void FocusEvent(const XFocusChangeEvent& event, Micros now);

 private:
  // At most kBurst attempts within kBurstSpan.
  class Burst {
   public:
    bool Allow(Micros now);

   private:
    std::deque<Micros> recent_;
  };

  // A burst, then none for kQuiet.
  class Backoff {
   public:
    bool Allow(Micros now);

   private:
    Burst burst_;
    Micros quietUntil_ = 0;
  };

  bool Ours(::Window window, const std::vector<::Window>& ours) const;
  bool Covered(const std::vector<::Window>& ours) const;
  ::Window Focused() const;
  void Refocus(Micros now);
  void Follow(::Window window);

  Display* display_;
  std::function<std::vector<::Window>()> ours_;
  std::function<::Window()> focus_;
  std::function<void()> displaced_;
  Backoff raises_;
  Burst refocuses_;
  bool gaveWay_ = false;
  ::Window followed_ = 0;  // another client's window that took the focus under a grab
};

}  // namespace forms
