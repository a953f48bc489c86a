// The Wayland backend as the executable sees it: the backend itself (WaylandBackend.h) is a
// module beside the executable, velumo-wayland.so, loaded only when this is made, so that the
// program on X11 maps none of the Wayland side's libraries (libwayland, xkbcommon, pixman).
#pragma once

#include <forms/Platform.h>

#include <memory>

namespace forms {

class WaylandPlatform {
 public:
  // Loads the module and connects to the compositor named by $WAYLAND_DISPLAY.
  WaylandPlatform();
  ~WaylandPlatform();
  WaylandPlatform(const WaylandPlatform&) = delete;
  WaylandPlatform& operator=(const WaylandPlatform&) = delete;

  // The backend, or nullptr when the module is missing, no compositor could be reached or it
  // lacks what the backend needs.
  Platform* Backend() const { return backend_.get(); }

 private:
  struct Unload {
    void operator()(void* module) const;
  };
  std::unique_ptr<void, Unload> module_;  // declared first: it goes after the backend
  std::unique_ptr<Platform> backend_;
};

}  // namespace forms
