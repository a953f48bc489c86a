// The clock, run by velumo-idle as a child: velumo from velumo-idle's own folder, which ends it
// should velumo-idle go first. Its end is read from a descriptor (a pidfd), in the one wait.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

class Clock {
 public:
  explicit Clock(std::string path) : path_(std::move(path)) {}
  ~Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Starts it; false, with why in problem, when it could not be.
  bool Start(std::string& problem);
  bool Running() const { return pid_ > 0; }
  // What to wait on while it runs; -1 otherwise.
  int Fd() const { return fd_; }
  // Once Fd is readable: how it ended, in words, where it did not end with 0.
  std::optional<std::string> Reap();

 private:
  std::string path_;
  pid_t pid_ = -1;
  int fd_ = -1;
};
