/*
 * Parsing only records what was asked and stops at the first error; answering then turns that
 * record into output and an exit code, or into nullopt.
 */
#include "LinuxCommandLine.h"

#include <cstdio>

LinuxCommandLine ReadLinuxCommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& options) {
  LinuxCommandLine line;
  for (std::size_t i = 0; i < arguments.size() && line.Error.empty(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--help" || a == "-h") {
      line.Help = true;
      continue;
    }
    if (a == "--version") {
      line.Version = true;
      continue;
    }
    const std::size_t equals = a.find('=');
    // In "--size=10" the '=' is at 6, so 4 characters from 2 give "size"; "--=x" gives an empty
    // name, refused below.
    const std::string name = a.rfind("--", 0) == 0 ? a.substr(2, equals == std::string::npos ? equals : equals - 2) : "";
    if (name.empty() || !options.contains(name)) {
      line.Error = "unknown argument '" + a + "'";
    } else if (equals != std::string::npos) {
      line.Values[name] = a.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // Takes the next argument whatever it looks like, so "--size --help" stores "--help" as the
      // value.
      line.Values[name] = arguments[++i];
    } else {
      line.Error = "--" + name + " needs a value";
    }
  }
  return line;
}

std::optional<int> AnswerLinuxCommandLine(const LinuxCommandLine& line, const char* program, const char* version,
                                          const char* usage) {
  // Checked first, so an error outranks a --help read before it.
  if (!line.Error.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", program, line.Error.c_str(), usage);
    return 2;
  }
  if (line.Help) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (line.Version) {
    std::printf("%s %s\n", program, version);
    return 0;
  }
  return std::nullopt;
}
