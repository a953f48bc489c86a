// velumo-sim as a user runs it: its exit status, what it prints on stdout and stderr, and the
// shape of the trace.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProgramChecks.h"
#include "Trace.h"

extern char** environ;

using namespace velumo_test;

namespace {

struct Outcome {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs the built velumo-sim with these arguments and collects all it prints.
Outcome RunTool(const std::vector<std::string>& args) {
  std::vector<std::string> words = {VELUMO_SIM_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) throw std::runtime_error("cannot start velumo-sim");

  Outcome outcome;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&outcome.Out, &outcome.Err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct BadCase {
  const char* Name;
  std::vector<std::string> Args;
  const char* Names;  // what the message must name
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.Name; }

class BadArguments : public testing::TestWithParam<BadCase> {};

// A wrong argument is refused before anything runs: status 2, nothing on stdout, and one
// line on stderr that names it.
TEST_P(BadArguments, AreRefusedWithOneLine) {
  const BadCase& c = GetParam();
  const Outcome outcome = RunTool(c.Args);
  EXPECT_EQ(outcome.Status, 2);
  EXPECT_EQ(outcome.Out, "");
  ASSERT_FALSE(outcome.Err.empty());
  EXPECT_EQ(outcome.Err.find('\n'), outcome.Err.size() - 1) << outcome.Err;
  EXPECT_NE(outcome.Err.find(c.Names), std::string::npos) << outcome.Err;
}

INSTANTIATE_TEST_SUITE_P(program, BadArguments,
    testing::Values(BadCase{"UnknownOption", {"--speed", "2"}, "--speed"},
                    BadCase{"ProgramStyleArgument", {"/s"}, "/s"},
                    BadCase{"MissingRunValue", {"--run"}, "--run"},
                    BadCase{"MissingAtValueAfterOthers", {"--run", "100", "--at"}, "--at"},
                    BadCase{"NegativeRun", {"--run", "-5"}, "--run"},
                    BadCase{"RunNotANumber", {"--run", "lots"}, "--run"},
                    BadCase{"RunWithAUnit", {"--run", "100ms"}, "100ms"},
                    BadCase{"RunBeyondTwelveDigits", {"--run", "1000000000000"}, "1000000000000"},
                    BadCase{"RunGivenTwice", {"--run", "100", "--run", "200"}, "--run"},
                    BadCase{"MonitorsGivenTwice", {"--monitors", "800x600+0+0", "--monitors", "800x600+0+0"},
                            "--monitors"},
                    BadCase{"MonitorWithoutOffset", {"--monitors", "1024x768"}, "--monitors"},
                    BadCase{"MonitorWithoutHeight", {"--monitors", "0x768+0+0"}, "--monitors"},
                    BadCase{"SecondMonitorMalformed", {"--monitors", "1024x768+0+0,big"}, "--monitors"},
                    BadCase{"MonitorsTrailingComma", {"--monitors", "1024x768+0+0,"}, "'1024x768+0+0,'"},
                    BadCase{"MonitorScaleNotANumber", {"--monitors", "1024x768+0+0@big"}, "'big'"},
                    BadCase{"MonitorScaleZero", {"--monitors", "1024x768+0+0@0"}, "'0'"},
                    BadCase{"MonitorChangeScaleMalformed", {"--at", "100:monitor 0 1024x768+0+0@2x"}, "'2x'"},
                    BadCase{"StartNotATime", {"--start", "yesterday"}, "--start"},
                    BadCase{"StartNoSuchDay", {"--start", "2009-02-30 09:03:07.000"}, "--start"},
                    BadCase{"StartNoSuchHour", {"--start", "2009-01-05 24:00:00.000"}, "--start"},
                    BadCase{"AtWithoutColon", {"--at", "100 key a"}, "--at"},
                    BadCase{"AtTimeNotANumber", {"--at", "soon:key a"}, "--at"},
                    BadCase{"AtUnknownEvent", {"--at", "100:dance"}, "--at"},
                    BadCase{"AtUnknownKey", {"--at", "100:key Hyper"}, "Hyper"},
                    BadCase{"AtFormThree", {"--at", "100:click 3 10 10"}, "--at"},
                    BadCase{"AtMoveMissingY", {"--at", "100:move 1 10"}, "--at"},
                    BadCase{"AtJumpNotANumber", {"--at", "100:jump-clock later"}, "--at"},
                    BadCase{"AtJumpBelowAMicrosecond", {"--at", "100:jump-clock 1.0000001"}, "1.0000001"},
                    BadCase{"AtSpaceAfterColon", {"--at", "100: key a"}, "'100: key a'"},
                    BadCase{"AtTrailingSpace", {"--at", "100:key a "}, "'100:key a '"},
                    BadCase{"AtNoSuchMonitor", {"--at", "100:monitor 3 gone"}, "--at"}),
    ByName());

// A clock jump is read to the microsecond, however many digits it has (as a double, one of
// sixteen digits can land a microsecond off): from 09:03:07.002, a jump of 9000000000.794875 s
// at 1000 ms reaches 01:03:09 exactly at the clock tick at 1203.125 ms; a microsecond less
// shows it a tick later.
TEST(program, ClockJumpsAreReadToTheMicrosecond) {
  for (const auto& [jump, shown] : {std::pair{"9000000000.794875", 1203.125}, std::pair{"9000000000.794874", 1312.5}}) {
    const auto lines = Select(RunTrace({"--start", "2009-01-05 09:03:07.002", "--run", "1400", "--at",
                                        std::string("1000:jump-clock ") + jump}),
                              "label", "caption", "01:03:09");
    ASSERT_FALSE(lines.empty()) << jump;
    EXPECT_EQ(lines.front().T, shown) << jump;
  }
}

struct EndCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string Last;  // the last line
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.Name; }

class TraceShape : public testing::TestWithParam<EndCase> {};

// A run prints its trace on stdout and nothing on stderr: JSON lines in order of time, the
// monitor list first, and exactly one closing line of the running copy, the last. Times print as plain numbers
// with only the decimals they need: 15.625, 31.25, 125.
TEST_P(TraceShape, EndsWithOneClosingLine) {
  const EndCase& c = GetParam();
  const Outcome outcome = RunTool(c.Args);
  EXPECT_EQ(outcome.Status, 0);
  EXPECT_EQ(outcome.Err, "");
  const auto lines = SplitLines(outcome.Out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), c.Last);
  EXPECT_EQ(lines.front().rfind("{\"t\":0,\"ev\":\"monitors\",\"list\":[[", 0), 0u) << lines.front();

  static const std::regex shape(R"(\{"t":(0|[1-9]\d*)(\.\d*[1-9])?,("copy":2,)?"ev":"[a-z-]+"(,"[a-z]+":.+)?\})");
  double last = 0;
  int closing = 0;
  for (const std::string& line : lines) {
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
    const double t = std::stod(line.substr(5));
    EXPECT_GE(t, last) << line;
    last = t;
    const bool firstCopy = line.find("\"copy\":") == std::string::npos;
    if (firstCopy && (line.find("\"ev\":\"exit\"") != std::string::npos ||
                      line.find("\"ev\":\"end-of-run\"") != std::string::npos)) {
      ++closing;
    }
  }
  EXPECT_EQ(closing, 1);
}

INSTANTIATE_TEST_SUITE_P(program, TraceShape,
    testing::Values(EndCase{"TimeRunsOut", {"--run", "500"}, R"({"t":500,"ev":"end-of-run"})"},
                    EndCase{"DefaultRun", {}, R"({"t":2000,"ev":"end-of-run"})"},
                    EndCase{"FractionalRun", {"--run", "765.625"}, R"({"t":765.625,"ev":"end-of-run"})"},
                    EndCase{"Click", {"--at", "1000:click 1 5 5"}, R"({"t":1000,"ev":"exit","code":0})"},
                    EndCase{"FadeOut", {"--at", "1000:key Shift"}, R"({"t":1078.125,"ev":"exit","code":0})"},
                    EndCase{"SecondCopy",
                            {"--at", "100:second-copy", "--at", "1000:key F10"},
                            R"({"t":1078.125,"ev":"exit","code":0})"}),
    ByName());

// The tick grid as it prints, and the second copy's lines as they print.
TEST(program, TraceTextPrintsTimesAndCopiesAsWritten) {
  const Outcome outcome = RunTool({"--at", "100:second-copy", "--run", "800"});
  ASSERT_EQ(outcome.Status, 0);
  for (const char* expected :
       {R"({"t":15.625,"ev":"alpha","form":"Form1","value":5})", R"({"t":31.25,"ev":"alpha","form":"Form1","value":10})",
        R"({"t":125,"ev":"alpha","form":"Form1","value":40})",
        R"({"t":765.625,"ev":"timer","timer":"Timer4","interval":300000,"enabled":true})",
        R"({"t":100,"copy":2,"ev":"monitors","list":[[0,0,1024,768]]})", R"({"t":100,"copy":2,"ev":"exit","code":0})"}) {
    EXPECT_NE(outcome.Out.find(std::string(expected) + "\n"), std::string::npos) << expected;
  }
}

// A monitor's scale on the command line, at the start and changed later: the brand label of
// the form on it is 200 design pixels high times its scale (a change scales its box as a
// design load does; the program's own placement of it ran before).
TEST(program, VelumoSimTakesEachMonitorsScale) {
  const Outcome outcome = RunTool({"--monitors", "1024x768+0+0,1024x768+1024+0@2", "--run", "300", "--at",
                                   "200:monitor 0 1024x768+0+0@1.5"});
  ASSERT_EQ(outcome.Status, 0) << outcome.Err;
  auto last = [&](const std::string& form, const std::string& label) {
    std::string found;
    for (const std::string& line : SplitLines(outcome.Out)) {
      if (line.find("\"form\":\"" + form + "\",\"label\":\"" + label + "\"") != std::string::npos) found = line;
    }
    return found;
  };
  EXPECT_NE(last("Form1", "Label3").find("\"height\":300,"), std::string::npos)
      << last("Form1", "Label3");
  EXPECT_NE(last("Form2", "Label1").find("\"left\":0,\"top\":184,\"width\":1024,\"height\":400"), std::string::npos)
      << last("Form2", "Label1");
}

}  // namespace
