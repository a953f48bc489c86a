// The named mutex of Windows, on a Wayland desk: a Unix socket bound in the abstract
// namespace under a name made of the mutex's name, the user's id and the compositor's socket.
// Binding is atomic (a name taken already fails with EADDRINUSE), nothing is written to disk,
// and the kernel frees the name when the process ends, however it ends. A name that is bound
// already counts as existing only when the socket's owner is this user (its credentials
// say); one another user holds is passed over for the next of a few fixed names. Nothing can wait on a socket's
// name, so ownership of the mutex means nothing here.
#pragma once

#include <forms/Platform.h>

#include <map>
#include <string>
#include <string_view>

namespace forms {

class WaylandGuard {
 public:
  // display: the path of the compositor's socket, which names the desk.
  explicit WaylandGuard(std::string display) : display_(std::move(display)) {}
  ~WaylandGuard();
  WaylandGuard(const WaylandGuard&) = delete;
  WaylandGuard& operator=(const WaylandGuard&) = delete;

  NamedMutex Create(std::string_view name);
  bool Close(THandle handle);

 private:
  std::string display_;
  std::map<THandle, int> sockets_;  // -1 for a handle to a name held elsewhere
  THandle next_ = 1;
};

}  // namespace forms
