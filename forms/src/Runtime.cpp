/*
 * Runs a program from start to exit code. RunProgram publishes the platform, Application and
 * Screen, runs the unit initializers in order and then the main block. Halt throws, so a halt in
 * those steps skips the rest but still goes through the same teardown.
 */
#include "Runtime.h"

#include <forms/Forms.h>
#include <forms/Program.h>
#include <forms/System.h>

namespace forms {

namespace {
Platform* currentPlatform = nullptr;
}  // namespace

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

Platform& CurrentPlatform() { return *currentPlatform; }
void SetCurrentPlatform(Platform* platform) { currentPlatform = platform; }

int RunProgram(Platform& platform, const TProgram& program, TApplicationObserver* observer) {
  SetCurrentPlatform(&platform);
  // Each run starts from the same seed, so a program that wants variety must stir it.
  RandSeed = 0;
  int exitCode = 0;
  std::size_t initialized = 0;
  {
    TApplication application(platform, observer);
    TScreen screen(platform);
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
    // Forms go while Application and Screen still point to live objects, and before units are
    // finalised in reverse order.
    application.DestroyForms();
    for (std::size_t i = initialized; i-- > 0;) {
      if (program.Units[i].Finalization) program.Units[i].Finalization();
    }
    Application = nullptr;
    Screen = nullptr;
  }
  SetCurrentPlatform(nullptr);
  return exitCode;
}

void Halt(int exitCode) { throw HaltRequest{exitCode}; }

}  // namespace forms
