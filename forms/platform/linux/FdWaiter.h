// Sleeps until one of a few file descriptors is ready or a timeout passes. The descriptors are
// registered with epoll once, so a wake costs the kernel less than poll(), which registers and
// unregisters each of them on every call: a clock wakes about ten times a second, mostly for
// its timers alone. Where epoll is not to be had, it waits in poll().
#pragma once

#include <array>
#include <utility>
#include <vector>

namespace forms {

class FdWaiter {
 public:
  FdWaiter();
  ~FdWaiter();
  FdWaiter(const FdWaiter&) = delete;
  FdWaiter& operator=(const FdWaiter&) = delete;

  // Watches fd for `events` (POLLIN, POLLOUT), or changes what it is watched for. A negative
  // fd is no descriptor, and ignored.
  void Watch(int fd, short events);
  // Stops watching fd, before it is closed: its number may be another's next.
  void Forget(int fd);
  // Sleeps until a watched descriptor is ready or timeoutMs pass (-1: no limit). Then Ready(fd)
  // says what it is ready for (POLLIN, POLLOUT, POLLERR, POLLHUP); 0 when nothing.
  void Wait(int timeoutMs);
  short Ready(int fd) const;

 private:
  static constexpr int kMostReady = 4;  // more than are ever watched

  int epoll_;
  std::vector<std::pair<int, short>> watched_;  // each descriptor, and what it is watched for
  std::array<std::pair<int, short>, kMostReady> ready_{};  // what the last wait found
  int readyCount_ = 0;
};

}  // namespace forms
