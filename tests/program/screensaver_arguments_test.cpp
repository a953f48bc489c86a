// How Velumo.scr reads the command lines Windows and older tools give a screensaver.
#include <gtest/gtest.h>

#include <ScreensaverArguments.h>

namespace {

TEST(program, ScreensaverReadsEveryFormOfItsCommandLine) {
  using Action = ScreensaverArguments::Action;
  struct Case {
    const char* Line;
    Action Asked;
    std::uintptr_t Window;
  };
  const Case cases[] = {
      {"/s", Action::Run, 0},
      {"-s", Action::Run, 0},
      {"/S", Action::Run, 0},
      {"  /s  ", Action::Run, 0},
      {"/p 1234", Action::Preview, 1234},
      {"/p:1234", Action::Preview, 1234},
      {"-p 1234", Action::Preview, 1234},
      {"/P   65640", Action::Preview, 65640},
      {"/p", Action::Preview, 0},                       // no window: nothing to show in
      {"/p 12ab", Action::Preview, 0},                  // not a number
      {"/p 99999999999999999999999", Action::Preview, 0},  // too large for any handle
      {"/c", Action::Settings, 0},
      {"/c:4321", Action::Settings, 4321},
      {"-c", Action::Settings, 0},
      {"", Action::Settings, 0},
      {"/x", Action::Settings, 0},
      {"/spam", Action::Settings, 0},
      {"s", Action::Settings, 0},
      {"--help", Action::Settings, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.Line + "\"");
    const ScreensaverArguments read = ReadScreensaverArguments(c.Line);
    EXPECT_EQ(read.Asked, c.Asked);
    EXPECT_EQ(read.Window, c.Window);
  }
}

}  // namespace
