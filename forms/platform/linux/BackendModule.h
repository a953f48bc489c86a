// A backend as the executable sees it: each Linux backend is a module (BackendModules.h),
// beside the executable in the build tree and in a folder of the library directory when
// installed (BackendModule.cpp says how it is found), loaded only when it is the one used, so
// that the program maps the libraries of one display system only: on X11 none of Wayland's, on
// Wayland none of X's. A loaded module stays to the process's end: the libraries it brings keep
// state of their own until then (fontconfig's caches, atexit handlers), and checkers such as
// valgrind read it.
#pragma once

#include <forms/Platform.h>

#include <memory>
#include <string>

namespace forms {

class BackendModule {
 public:
  // Loads the module `file` and calls its entry point `connect`.
  BackendModule(const char* file, const char* connect);
  ~BackendModule();
  BackendModule(const BackendModule&) = delete;
  BackendModule& operator=(const BackendModule&) = delete;

  // The backend, or nullptr when the module could not be loaded or found no display server it
  // could use; Error() then says why.
  Platform* Backend() const { return backend_.get(); }
  const std::string& Error() const { return error_; }

 private:
  std::unique_ptr<Platform> backend_;
  std::string error_;
};

}  // namespace forms
