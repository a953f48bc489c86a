#include "BoundedRoundtrip.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <chrono>

namespace forms {

namespace {

void Answered(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kAnswered{Answered};

}  // namespace

bool RoundtripWithin(wl_display* display, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool answered = false;
  wl_callback* sync = wl_display_sync(display);
  wl_callback_add_listener(sync, &kAnswered, &answered);
  bool failed = false;
  while (!answered && !failed) {
    if (wl_display_prepare_read(display) != 0) {
      failed = wl_display_dispatch_pending(display) < 0;
      continue;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd watched{wl_display_get_fd(display), POLLIN, 0};
    const int ready = left > 0 ? poll(&watched, 1, static_cast<int>(left)) : 0;
    if (ready > 0 && (watched.revents & POLLIN)) {
      failed = wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0;
      // A compositor that is still sending is slow (a loaded machine, a cold start), not dead:
      // the time it has starts again.
      deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
      continue;
    }
    wl_display_cancel_read(display);
    if (ready < 0 && errno == EINTR) continue;
    break;  // the time is up, or the connection broke
  }
  wl_callback_destroy(sync);
  return answered;
}

}  // namespace forms
