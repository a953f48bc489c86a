// What the executable and its backend modules agree on: each module's file name and
// its one entry point, which connects to the display server and makes the backend, or gives
// null, saying in `problem` what failed, when there is none to reach, it does not answer or
// it lacks what the backend needs.
#pragma once

#include <forms/Platform.h>

#include <string>

namespace forms {

using ConnectBackendFn = Platform*(std::string& problem);

inline constexpr char kWaylandModule[] = "velumo-wayland.so";
inline constexpr char kConnectWayland[] = "VelumoConnectWayland";

inline constexpr char kX11Module[] = "velumo-x11.so";
inline constexpr char kConnectX11[] = "VelumoConnectX11";

}  // namespace forms
