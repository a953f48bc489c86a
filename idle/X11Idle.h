// The X server's idle time, its SYNC extension's IDLETIME counter: an alarm when it reaches the
// time set, and another when it falls back below it (input, or a player's screen saver reset,
// XResetScreenSaver, as video players send while they play).
#pragma once

#include <memory>
#include <string>

#include "IdleWatch.h"

// Connects to $DISPLAY, with xcb; nullptr, with why in problem, where there is no X server or it has no
// IDLETIME counter.
std::unique_ptr<IdleWatch> WatchX11Idle(int seconds, std::string& problem);
