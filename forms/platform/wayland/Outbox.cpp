#include "Outbox.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

namespace forms {

namespace {
// Surfaces whose requests fit in libwayland's buffer with room to spare for the few small ones
// made elsewhere meanwhile (acknowledgements, the cursor).
constexpr int kSurfacesPerPart = 8;
}  // namespace

void Outbox::Next() {
  if (++surfaces_ <= kSurfacesPerPart) return;
  FlushAll(display_);
  surfaces_ = 1;
}

// Events that come meanwhile are read into the queue (the compositor must not find us deaf
// while it waits for us), never dispatched: this runs in the middle of a paint.
bool FlushAll(wl_display* display) {
  while (wl_display_flush(display) < 0) {
    if (errno != EAGAIN) return false;
    const bool reading = wl_display_prepare_read(display) == 0;
    pollfd socket{wl_display_get_fd(display), static_cast<short>(POLLOUT | (reading ? POLLIN : 0)), 0};
    const int ready = poll(&socket, 1, -1);
    if (reading) {
      if (ready > 0 && (socket.revents & POLLIN)) {
        if (wl_display_read_events(display) < 0) return false;
      } else {
        wl_display_cancel_read(display);
      }
    }
    if (ready < 0 && errno != EINTR) return false;
    if (socket.revents & (POLLERR | POLLHUP)) return false;
  }
  return true;
}

}  // namespace forms
