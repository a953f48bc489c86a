// What a Linux program's command line asks for, read as users expect of one: --help (-h) for
// the usage, --version for the version, and the options the program takes, each given as
// "--name VALUE" or "--name=VALUE". Anything else is an error, said in a sentence.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct LinuxCommandLine {
  bool Help = false;
  bool Version = false;
  std::map<std::string, std::string> Values;  // by the option's name, without its dashes
  std::string Error;                          // empty when the line is good
};

// Reads the arguments after the program's name; options names those that take a value.
LinuxCommandLine ReadLinuxCommandLine(const std::vector<std::string>& arguments, const std::set<std::string>& options);

// Answers a line that asks for no run: prints the usage (exit 0), the version (exit 0), or the
// error and the usage on stderr (exit 2), and gives that exit code; nullopt when the program is
// to run. usage is the whole text, ending with a newline.
std::optional<int> AnswerLinuxCommandLine(const LinuxCommandLine& line, const char* program, const char* version,
                                          const char* usage);
