// Runs one sequence on a simulated desk and checks what the program does against what a
// user is promised: it does not crash or run away, paints only inside its windows, ends on
// time after the first wake input and never without one, a second copy leaves at once, and
// every exit code is 0.
#pragma once

#include <cstddef>
#include <string>

#include "Sequence.h"

namespace velumo_fuzz {

struct Verdict {
  std::string Kind;         // the property broken, one word ("end", "paint" …); empty when all held
  std::string Failure;      // what was seen, for a person
  std::size_t Actions = 0;  // steps that ran before the program ended
  std::size_t Events = 0;   // events the program was handed: input, timers, paints
  Micros Ended = -1;        // when the program ended; -1 when it still ran at the end of the run
  bool ByClick = false;     // it ended at a click
  std::size_t Boxes = 0;    // times the key-press box came up
  std::size_t Copies = 0;   // second copies started

  bool Ok() const { return Kind.empty(); }
};

// In this process.
Verdict Check(const Sequence& sequence);
// In a child process of its own, so that a crash is a verdict like any other.
Verdict CheckIsolated(const Sequence& sequence);

}  // namespace velumo_fuzz
