// A program: its units with their initialization and finalization, and its main block.
#pragma once

#include <forms/Observer.h>
#include <forms/Platform.h>

#include <vector>

namespace forms {

struct TUnit {
  void (*Initialization)() = nullptr;
  void (*Finalization)() = nullptr;
};

struct TProgram {
  std::vector<TUnit> Units;  // initialised in this order, finalised in reverse
  void (*MainBlock)() = nullptr;
};

// Runs the program as one process on the platform and returns its exit code.
int RunProgram(Platform& platform, const TProgram& program, TApplicationObserver* observer = nullptr);

}  // namespace forms
