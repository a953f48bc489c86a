// Runs work in a forked child process: its own memory, as a second process would have, so
// the program's unit-level state is its own. The parent waits for it to end.
#pragma once

#include <functional>
#include <string>

namespace velumo_sim {

struct ChildResult {
  std::string Error;   // why no child could run; empty when one did
  int Status = 0;      // as waitpid gives it
  std::string Output;  // what work returned, passed back through a pipe
};

ChildResult RunInChild(const std::function<std::string()>& work);

}  // namespace velumo_sim
