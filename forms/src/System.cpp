/*
 * A linear congruential generator whose whole state is RandSeed, and Halt.
 */
#include <forms/System.h>

#include "Runtime.h"

namespace forms {

std::uint32_t RandSeed = 0;

namespace {
void NextState() { RandSeed = RandSeed * 134775813u + 1u; }
}  // namespace

int Random(int range) {
  NextState();
  if (range <= 0) return 0;
  // Scales by the product's high half: state 0x80000000 with range 10 gives 5.
  return static_cast<int>((static_cast<std::uint64_t>(RandSeed) * static_cast<std::uint32_t>(range)) >> 32);
}

double Random() {
  NextState();
  return RandSeed / 4294967296.0;
}

void Halt(int exitCode) { throw HaltRequest{exitCode}; }

}  // namespace forms
