#include "X11Foreground.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {
constexpr std::size_t kBurst = 5;
constexpr X11Foreground::Micros kBurstSpan = 1'000'000;
constexpr X11Foreground::Micros kQuiet = 10'000'000;
}  // namespace

bool X11Foreground::Backoff::Allow(Micros now) {
  if (now < quietUntil_) return false;
  while (!recent_.empty() && now - recent_.front() > kBurstSpan) recent_.pop_front();
  if (recent_.size() == kBurst) {
    recent_.clear();
    quietUntil_ = now + kQuiet;
    return false;
  }
  recent_.push_back(now);
  return true;
}

X11Foreground::X11Foreground(Display* display, std::function<std::vector<::Window>()> ours,
                             std::function<::Window()> focus)
    : display_(display), ours_(std::move(ours)), focus_(std::move(focus)) {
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

void X11Foreground::FocusLost(const XFocusChangeEvent& event, Micros now) {
  // A grab takes the keyboard only while it lasts, and a move to a child stays with us.
  if (event.mode != NotifyNormal || event.detail == NotifyInferior || event.detail == NotifyPointer) return;
  const ::Window target = focus_();
  if (!target) return;
  ::Window focused = 0;
  int revert = 0;
  XGetInputFocus(display_, &focused, &revert);
  if (Ours(focused, ours_()) || !refocuses_.Allow(now)) return;
  XSetInputFocus(display_, target, RevertToPointerRoot, CurrentTime);
}

}  // namespace forms
