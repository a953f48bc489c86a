// An input event as the desk hands it to the program: what the oracle expects for a step and
// what the harness sees reach the program, compared field by field.
#pragma once

#include <forms/Platform.h>

#include <string>
#include <vector>

namespace velumo_fuzz {

struct Input {
  enum Kind { Move, Down, Up, KeyDown, KeyChar } What;
  forms::WindowId Window = 0;
  int X = 0, Y = 0;
  bool Right = false;
  unsigned Shift = 0;
  forms::WORD VirtualKey = 0;
  char Char = 0;
  bool operator==(const Input&) const = default;
};

// For a failure message: "move w3 10,20 shift0".
std::string Text(const Input& e);
std::string Text(const std::vector<Input>& events);

}  // namespace velumo_fuzz
