// A round trip with the compositor that gives up after a while: a compositor that accepts the
// connection and never answers (hung, or a stale socket of a stopped one) must not hold the
// program, nor an idle daemon waiting for it, for ever.
#pragma once

struct wl_display;

namespace forms {

// Sends everything asked so far and handles the events that come, until the compositor has
// answered all of it, or has sent nothing for timeoutMs. False when it fell silent that long or
// the connection failed.
bool RoundtripWithin(wl_display* display, int timeoutMs);

}  // namespace forms
