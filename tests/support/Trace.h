// velumo-sim's trace, run in this process and read back line by line.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velumo_test {

struct TraceLine {
  double T = 0;
  int Copy = 1;
  std::string Ev;
  std::map<std::string, std::string> Fields;  // strings unquoted, other values as written

  const std::string& Get(const std::string& name) const;
  long long Int(const std::string& name) const;
  bool Is(const std::string& ev, const std::string& field = "", const std::string& value = "") const;
};

// Runs velumo-sim with these arguments; throws when the arguments are rejected.
std::vector<TraceLine> RunTrace(const std::vector<std::string>& args);

// The lines of one kind, optionally only those whose field has the given value.
std::vector<TraceLine> Select(const std::vector<TraceLine>& lines, const std::string& ev, const std::string& field = "",
                              const std::string& value = "");

}  // namespace velumo_test
