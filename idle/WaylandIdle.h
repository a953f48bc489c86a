// The compositor's idle notifications: ext-idle-notify-v1 where it offers it (sway 1.8 and
// later, KWin 6, labwc, Hyprland), else KDE's org_kde_kwin_idle (KWin 5.27, sway 1.7). Both
// honour the desk's idle inhibitors (a full-screen video's): no idle is told while one is held.
#pragma once

#include <memory>
#include <string>

#include "IdleWatch.h"

// Connects to $WAYLAND_DISPLAY; nullptr, with why in problem, where there is no compositor or
// it has neither protocol.
std::unique_ptr<IdleWatch> WatchWaylandIdle(int seconds, std::string& problem);
