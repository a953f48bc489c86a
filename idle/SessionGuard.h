// One velumo-idle a session: a Unix socket bound in the abstract namespace, under a name made
// of the user and the session's display, which the kernel frees however the process ends.
#pragma once

#include <string>

class SessionGuard {
 public:
  explicit SessionGuard(const std::string& session);
  ~SessionGuard();
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;
  // False when another velumo-idle holds the session.
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
