// The Linux programs' command lines: velumo's and velumo-idle's options, and velumo-idle's
// idle time.
#include <gtest/gtest.h>

#include <IdleTime.h>
#include <LinuxCommandLine.h>

namespace {

// Error is compared in full, so the wording of each message is pinned; an empty one means the
// arguments were accepted. The "--help --bogus" row shows that Help stays set even when a later
// argument is unknown.
TEST(LinuxCommandLine, ReadsHelpVersionAndOptions) {
  const struct {
    std::vector<std::string> Arguments;
    bool Help, Version;
    std::string After, Error;
  } cases[] = {
      {{}, false, false, "", ""},
      {{"--help"}, true, false, "", ""},
      {{"-h"}, true, false, "", ""},
      {{"--version"}, false, true, "", ""},
      {{"--after", "5m"}, false, false, "5m", ""},
      {{"--after=300s"}, false, false, "300s", ""},
      {{"--after="}, false, false, "", ""},
      {{"--after"}, false, false, "", "--after needs a value"},
      {{"--before", "5"}, false, false, "", "unknown argument '--before'"},
      {{"-x"}, false, false, "", "unknown argument '-x'"},
      {{"5m"}, false, false, "", "unknown argument '5m'"},
      {{"--help", "--bogus"}, true, false, "", "unknown argument '--bogus'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Arguments));
    // Option names are given without their dashes, and the value comes back as text:
    // "--after=300s" yields "300s", not a number.
    const LinuxCommandLine line = ReadLinuxCommandLine(c.Arguments, {"after"});
    EXPECT_EQ(line.Help, c.Help);
    EXPECT_EQ(line.Version, c.Version);
    EXPECT_EQ(line.Error, c.Error);
    const auto after = line.Values.find("after");
    // A missing entry reads as "", so the "--after=" row passes whether an empty value is stored
    // or none.
    EXPECT_EQ(after == line.Values.end() ? "" : after->second, c.After);
  }
}

TEST(LinuxCommandLine, AProgramWithoutOptionsTakesNone) {
  EXPECT_EQ(ReadLinuxCommandLine({"--after", "5"}, {}).Error, "unknown argument '--after'");
}

// A bare number counts minutes, so "1440" gives 1440 * 60 = 86400 seconds, the longest time
// accepted here; "86401s" is already an error.
TEST(IdleTime, MinutesByDefaultOrTheUnitGiven) {
  const struct {
    const char* Text;
    int Seconds;  // 0: an error
  } cases[] = {
      {"5", 300},     {"5m", 300},  {"300s", 300}, {"1h", 3600}, {"1s", 1},   {"24h", 86400},
      {"1440", 86400}, {"0", 0},    {"-5", 0},     {"", 0},      {"5x", 0},   {"m", 0},
      {"5 m", 0},     {"1.5m", 0},  {"25h", 0},    {"86401s", 0}, {"99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto read = ReadIdleTime(c.Text);
    if (c.Seconds) {
      // The message is only built on failure, when the variant holds the string; ASSERT then
      // returns before std::get<int> could throw.
      ASSERT_TRUE(std::holds_alternative<int>(read)) << std::get<std::string>(read);
      EXPECT_EQ(std::get<int>(read), c.Seconds);
    } else {
      EXPECT_TRUE(std::holds_alternative<std::string>(read));
    }
  }
}

}  // namespace
