#include "BackendModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "BackendModules.h"
#include "ExecutablePath.h"

namespace forms {

namespace {

// Where a module is looked for, in this order, both from the running executable's own folder,
// so that the program runs wherever it was installed or built: installed, in the modules'
// folder under the library directory, which the build gives as a path relative to the
// executables' directory (VELUMO_MODULE_DIR_FROM_BINDIR, "../lib/velumo" for /usr/bin and
// /usr/lib/velumo); in the build tree, beside the executable. The executable's path has its
// links resolved, so the ".." goes where the file system would take it. Plain strings and
// access(2): std::filesystem would bring a good part of its library into every process.
std::array<std::string, 2> ModulePaths(const std::string& folder, const char* file) {
  return {folder + VELUMO_MODULE_DIR_FROM_BINDIR "/" + file, folder + file};
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

BackendModule::BackendModule(const char* file, const char* connect) {
  const std::string exe = RunningExecutable();
  const auto slash = exe.rfind('/');
  if (exe.empty() || exe.front() != '/' || slash == std::string::npos) {
    error_ = std::string("cannot find ") + file + ": the executable's own path is unknown";
    return;
  }
  const auto paths = ModulePaths(exe.substr(0, slash + 1), file);
  const auto found = std::find_if(paths.begin(), paths.end(), Exists);
  if (found == paths.end()) {
    error_ = "cannot find " + paths[0] + " nor " + paths[1];
    return;
  }
  void* module = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    error_ = dlerror();
    return;
  }
  const auto entry = reinterpret_cast<ConnectBackendFn*>(dlsym(module, connect));
  if (!entry) {
    error_ = dlerror();
    return;
  }
  std::string problem;
  backend_.reset(entry(problem));
  if (!backend_) error_ = problem;
}

BackendModule::~BackendModule() = default;

}  // namespace forms
