#include "FdWaiter.h"

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace forms {

namespace {

// poll()'s bits and epoll's are the same on Linux; these say so where it matters.
static_assert(POLLIN == EPOLLIN && POLLOUT == EPOLLOUT && POLLERR == EPOLLERR && POLLHUP == EPOLLHUP);

}  // namespace

FdWaiter::FdWaiter() : epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

FdWaiter::~FdWaiter() {
  if (epoll_ >= 0) close(epoll_);
}

void FdWaiter::Watch(int fd, short events) {
  if (fd < 0) return;
  auto it = std::find_if(watched_.begin(), watched_.end(), [fd](const auto& w) { return w.first == fd; });
  // An unchanged request costs no system call, so Watch can be repeated before each wait.
  if (it != watched_.end() && it->second == events) return;
  if (epoll_ >= 0) {
    epoll_event event{};
    // Through uint16_t, so that a negative short is not sign-extended into epoll's high flag bits.
    event.events = static_cast<uint16_t>(events);
    event.data.fd = fd;
    epoll_ctl(epoll_, it == watched_.end() ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event);
  }
  if (it == watched_.end()) {
    watched_.emplace_back(fd, events);
  } else {
    it->second = events;
  }
}

void FdWaiter::Forget(int fd) {
  auto it = std::find_if(watched_.begin(), watched_.end(), [fd](const auto& w) { return w.first == fd; });
  if (it == watched_.end()) return;
  if (epoll_ >= 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
  watched_.erase(it);
}

void FdWaiter::Wait(int timeoutMs) {
  readyCount_ = 0;
  if (epoll_ >= 0) {
    std::array<epoll_event, kMostReady> events{};
    const int n = epoll_wait(epoll_, events.data(), kMostReady, timeoutMs);
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;  // copied out: the struct is packed
      ready_[readyCount_++] = {fd, static_cast<short>(events[i].events)};
    }
    return;
  }
  std::vector<pollfd> fds;
  for (const auto& [fd, events] : watched_) fds.push_back({fd, events, 0});
  if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
  for (const pollfd& p : fds) {
    if (p.revents && readyCount_ < kMostReady) ready_[readyCount_++] = {p.fd, p.revents};
  }
}

short FdWaiter::Ready(int fd) const {
  for (int i = 0; i < readyCount_; ++i) {
    if (ready_[i].first == fd) return ready_[i].second;
  }
  return 0;
}

}  // namespace forms
