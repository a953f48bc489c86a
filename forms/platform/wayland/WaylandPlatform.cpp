/*
 * Loads the module found beside the executable and takes the backend from its entry point; a step
 * that fails leaves the backend null.
 */
#include "WaylandPlatform.h"

#include <dlfcn.h>

#include <string>

#include <ExecutablePath.h>

#include "WaylandModule.h"

namespace forms {

namespace {

// The module's path: beside the running executable.
std::string ModulePath() {
  const std::string exe = RunningExecutable();
  const auto folder = exe.rfind('/');
  // /opt/app/clock gives /opt/app/velumo-wayland.so. Without a slash the result is empty, as
  // dlopen would search the library paths for a bare name.
  return folder == std::string::npos ? std::string() : exe.substr(0, folder + 1) + kWaylandModule;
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
