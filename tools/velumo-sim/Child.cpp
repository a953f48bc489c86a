/*
 * Forks, runs the work in the child and carries its string back through a pipe, which the parent
 * drains before it reaps the child. A failed pipe or fork is reported in Error; trouble inside the
 * child shows only in Status, as exit code 3 for an exception and 4 for a failed write.
 */
#include "Child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velumo_sim {

ChildResult RunInChild(const std::function<std::string()>& work) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return {std::string("pipe: ") + std::strerror(errno), 0, {}};
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {std::string("fork: ") + std::strerror(errno), 0, {}};
  }
  if (pid == 0) {
    close(fds[0]);
    std::string text;
    try {
      text = work();
    } catch (...) {
      _exit(3);
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);  // nothing of the parent's is torn down in the child
  }
  // The parent must drop its own write end, or read would never see end of file.
  close(fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    result.Output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  // Waiting comes after reading: a child with more output than the pipe holds would block in write
  // and never exit.
  while (waitpid(pid, &result.Status, 0) < 0 && errno == EINTR) {
  }
  return result;
}

}  // namespace velumo_sim
