/*
 * Claims a name for the session by binding a socket to it; the socket never listens, as holding
 * the name is all that counts.
 */
#include "SessionGuard.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

SessionGuard::SessionGuard(const std::string& session) {
  const std::string name = "velumo-idle/" + std::to_string(getuid()) + "/" + session;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::copy_n(name.data(), length, address.sun_path + 1);  // abstract: a leading NUL
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // The length counts just the bytes used, since in an abstract name trailing NULs would count
  // too: "velumo-idle/1000/wayland-0" gives 2 + 1 + 26 = 29.
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address),
           static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
}

SessionGuard::~SessionGuard() {
  if (fd_ >= 0) close(fd_);
}
