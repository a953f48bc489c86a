// GNOME's idle monitor, on the session bus: mutter's org.gnome.Mutter.IdleMonitor, on Wayland
// and on X11 alike. A watch fires when the session has been idle for the time set; a user-active
// watch, at the next input.
#pragma once

#include <memory>
#include <string>

#include "IdleWatch.h"

// nullptr, with why in problem, where there is no session bus or no mutter on it.
std::unique_ptr<IdleWatch> WatchMutterIdle(int seconds, std::string& problem);
