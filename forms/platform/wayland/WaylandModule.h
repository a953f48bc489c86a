// What the executable and the Wayland module agree on: the module's file name and its one
// entry point, which connects to the compositor and makes the backend, or gives null when
// there is no compositor to reach or it lacks what the backend needs.
#pragma once

#include <forms/Platform.h>

namespace forms {

inline constexpr char kWaylandModule[] = "velumo-wayland.so";
inline constexpr char kConnectWayland[] = "VelumoConnectWayland";
using ConnectWaylandFn = Platform*();

}  // namespace forms
