#include "WaylandPlatform.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "WaylandModule.h"

namespace forms {

namespace {

// The module's path: beside the running executable.
std::string ModulePath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0) return {};
  std::string exe(path, static_cast<std::size_t>(length));
  return exe.substr(0, exe.rfind('/') + 1) + kWaylandModule;
}

}  // namespace

void WaylandPlatform::Unload::operator()(void* module) const { dlclose(module); }

WaylandPlatform::WaylandPlatform() {
  const std::string path = ModulePath();
  if (path.empty()) return;
  module_.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!module_) return;
  const auto connect = reinterpret_cast<ConnectWaylandFn*>(dlsym(module_.get(), kConnectWayland));
  if (connect) backend_.reset(connect());
}

WaylandPlatform::~WaylandPlatform() = default;

}  // namespace forms
