// Requests on their way to the compositor. libwayland holds them in a buffer of 4 KiB and 28
// file descriptors, and writes it to the socket by itself when a request does not fit: were
// the socket full then (the compositor behind, after a burst of paints), the connection would
// be lost. So a long run of requests, a fade step's redraw of every tile or a new layout's
// surfaces, is written out in parts, each waiting for the socket to take the one before.
#pragma once

struct wl_display;

namespace forms {

class Outbox {
 public:
  explicit Outbox(wl_display* display) : display_(display) {}
  // Before the requests for one more surface (a few hundred bytes, a file descriptor at most):
  // what is waiting is written out first when it may not leave room for them.
  void Next();
  // Everything asked so far has been written.
  void Emptied() { surfaces_ = 0; }

 private:
  wl_display* display_;
  int surfaces_ = 0;
};

// Writes everything asked so far, waiting for the socket to take it; false when the
// connection failed (the next dispatch reports it).
bool FlushAll(wl_display* display);

}  // namespace forms
