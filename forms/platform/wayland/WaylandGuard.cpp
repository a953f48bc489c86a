#include "WaylandGuard.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace forms {

namespace {

constexpr int kAttempts = 8;

// The socket's abstract name, without the leading NUL; a long display path is shortened to
// its hash so that the name fits.
std::string AbstractName(std::string_view name, std::string_view display) {
  const std::string head = "velumo/" + std::string(name) + "/" + std::to_string(getuid()) + "/";
  constexpr std::size_t kRoom = sizeof(sockaddr_un::sun_path) - 1;
  if (head.size() + display.size() <= kRoom) return head + std::string(display);
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (const char c : display) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return (head + std::to_string(hash)).substr(0, kRoom);
}

socklen_t Address(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// Whose is the socket bound under the name: its owner's user id, or nullopt when it cannot be
// asked.
std::optional<uid_t> Holder(const sockaddr_un& address, socklen_t length) {
  const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (probe < 0) return std::nullopt;
  std::optional<uid_t> uid;
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
      getsockopt(probe, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0) {
    uid = credentials.uid;
  }
  close(probe);
  return uid;
}

}  // namespace

WaylandGuard::~WaylandGuard() {
  for (const auto& [handle, fd] : sockets_) {
    if (fd >= 0) close(fd);
  }
}

NamedMutex WaylandGuard::Create(std::string_view name) {
  // A name another user bound first is not ours to respect, nor can it be taken back: the
  // next name in a short, fixed row is tried instead, the same row for every copy of ours.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un address;
    const std::string suffix = attempt == 0 ? "" : "#" + std::to_string(attempt);
    const socklen_t length = Address(AbstractName(std::string(name) + suffix, display_), address);
    // Listening lets a later copy ask whose the name is; no connection is ever accepted.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0) {
      const THandle handle = next_++;
      sockets_[handle] = fd;
      return {handle, false};
    }
    const bool taken = errno == EADDRINUSE;
    close(fd);
    if (!taken) return {};
    const std::optional<uid_t> holder = Holder(address, length);
    if (!holder || *holder == getuid()) {
      const THandle handle = next_++;
      sockets_[handle] = -1;
      return {handle, true};
    }
  }
  return {};
}

bool WaylandGuard::Close(THandle handle) {
  const auto it = sockets_.find(handle);
  if (it == sockets_.end()) return false;
  if (it->second >= 0) close(it->second);
  sockets_.erase(it);
  return true;
}

}  // namespace forms
