#include "X11Foreground.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {
constexpr std::size_t kBurst = 5;
constexpr X11Foreground::Micros kBurstSpan = 1'000'000;
constexpr X11Foreground::Micros kQuiet = 10'000'000;
}  // namespace

bool X11Foreground::Burst::Allow(Micros now) {
  while (!recent_.empty() && now - recent_.front() > kBurstSpan) recent_.pop_front();
  if (recent_.size() == kBurst) return false;
  recent_.push_back(now);
  return true;
}

bool X11Foreground::Backoff::Allow(Micros now) {
  if (now < quietUntil_) return false;
  if (burst_.Allow(now)) return true;
  burst_ = {};
  quietUntil_ = now + kQuiet;
  return false;
}

X11Foreground::X11Foreground(Display* display, std::function<std::vector<::Window>()> ours,
                             std::function<::Window()> focus, std::function<void()> displaced)
    : display_(display), ours_(std::move(ours)), focus_(std::move(focus)), displaced_(std::move(displaced)) {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
}

bool X11Foreground::Ours(::Window window, const std::vector<::Window>& ours) const {
  return std::find(ours.begin(), ours.end(), window) != ours.end();
}

// Whether a mapped window of another client that is not override-redirect lies above the
// lowest of ours.
bool X11Foreground::Covered(const std::vector<::Window>& ours) const {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
  bool covered = false;
  bool aboveOurs = false;  // children come bottom to top
  for (unsigned i = 0; i < count && !covered; ++i) {
    if (Ours(children[i], ours)) {
      aboveOurs = true;
      continue;
    }
    if (!aboveOurs) continue;
    XWindowAttributes attributes{};
    covered = XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable &&
              !attributes.override_redirect;
  }
  if (children) XFree(children);
  return covered;
}

void X11Foreground::RootEvent(const XEvent& event, Micros now) {
  ::Window changed = 0;
  switch (event.type) {
    case MapNotify: changed = event.xmap.window; break;
    case ConfigureNotify: changed = event.xconfigure.window; break;
    case CirculateNotify: changed = event.xcirculate.window; break;
    case ReparentNotify: changed = event.xreparent.window; break;
    default: return;
  }
  const std::vector<::Window> ours = ours_();
  if (ours.empty() || Ours(changed, ours) || !Covered(ours) || !raises_.Allow(now)) return;
  for (::Window window : ours) XRaiseWindow(display_, window);
}

::Window X11Foreground::Focused() const {
  ::Window focused = 0;
  int revert = 0;
  XGetInputFocus(display_, &focused, &revert);
  return focused;
}

void X11Foreground::FocusEvent(const XFocusChangeEvent& event, Micros now) {
  if (event.detail == NotifyPointer) return;
  switch (event.mode) {
    case NotifyWhileGrabbed:  // the grab's owner has the keys; the focus is followed until it ends
      Follow(Focused());
      break;
    case NotifyUngrab:
      if (event.type == FocusIn && event.window == followed_) {
        Follow(None);
        Refocus(now);
      }
      break;
    case NotifyNormal:  // no grab holds; a move to a child stays with us
      if (event.type == FocusOut && event.detail != NotifyInferior) {
        Follow(None);
        Refocus(now);
      }
      break;
    default:  // NotifyGrab: a grab takes the keyboard only while it lasts
      break;
  }
}

void X11Foreground::Refocus(Micros now) {
  const ::Window target = focus_();
  if (gaveWay_ || !target || Ours(Focused(), ours_())) return;
  if (refocuses_.Allow(now)) {
    XSetInputFocus(display_, target, RevertToPointerRoot, CurrentTime);
    return;
  }
  gaveWay_ = true;
  displaced_();
}

// While a grab holds, the focus's moves are told to the window that has it: another client's
// window it moved to is watched, so that the grab's end, a FocusIn on it, is seen too.
void X11Foreground::Follow(::Window window) {
  const ::Window next = window != None && window != PointerRoot && !Ours(window, ours_()) ? window : None;
  if (next == followed_) return;
  if (followed_) XSelectInput(display_, followed_, NoEventMask);
  followed_ = next;
  if (followed_) XSelectInput(display_, followed_, FocusChangeMask);
}

}  // namespace forms
