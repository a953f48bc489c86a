/*
 * Runs the clock as a child process and reports how it ended. Start forks and keeps both the pid,
 * for waitpid, and a pidfd that turns readable when the child ends; Reap then collects the status
 * and resets both to -1, ready for another Start.
 */
#include "Clock.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

Clock::~Clock() {
  if (fd_ >= 0) close(fd_);
}

bool Clock::Start(std::string& problem) {
  // Taken before the fork: should the parent die before prctl takes effect, no signal would come,
  // but getppid then differs.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    problem = std::string("cannot start the clock: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // The clock goes with velumo-idle, however velumo-idle ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(0);
    execl(path_.c_str(), path_.c_str(), static_cast<char*>(nullptr));
    // 127 is what Reap reads as a failed exec; _exit leaves the parent's exit handlers and
    // buffered output alone.
    _exit(127);
  }
  pid_ = pid;
  fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd_ < 0) {
    problem = std::string("cannot watch the clock: ") + std::strerror(errno);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid_ = -1;
    return false;
  }
  return true;
}

std::optional<std::string> Clock::Reap() {
  int status = 0;
  // WNOHANG gives 0 while the child still runs, and nothing is changed then.
  if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
  pid_ = -1;
  close(fd_);
  fd_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "the clock could not be run: " + path_;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return "the clock ended with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("the clock was killed by ") + sigabbrev_np(WTERMSIG(status));
  return std::nullopt;
}
