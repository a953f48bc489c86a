#include <forms/Forms.h>
#include <forms/Program.h>
#include <forms/System.h>

#include "Runtime.h"

namespace forms {

namespace {
Platform* native = nullptr;
}  // namespace

Platform& Native() { return *native; }

int RunProgram(Platform& platform, const TProgram& program, TApplicationObserver* observer) {
  native = &platform;
  RandSeed = 0;
  int exitCode = 0;
  std::size_t initialized = 0;
  {
    TApplication application(observer);
    TScreen screen;
    Application = &application;
    Screen = &screen;
    try {
      for (const TUnit& unit : program.Units) {
        ++initialized;  // a unit that halts in its initialization is finalised too
        if (unit.Initialization) unit.Initialization();
      }
      program.MainBlock();
    } catch (const HaltRequest& halt) {
      exitCode = halt.ExitCode;
    }
  }  // the forms go with the application, before the units are finalised
  Application = nullptr;
  Screen = nullptr;
  for (std::size_t i = initialized; i-- > 0;) {
    if (program.Units[i].Finalization) program.Units[i].Finalization();
  }
  native = nullptr;
  return exitCode;
}

}  // namespace forms
