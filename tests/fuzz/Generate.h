// Random input sequences, the same for the same seed on every machine.
#pragma once

#include <cstdint>

#include "Sequence.h"

namespace velumo_fuzz {

// SplitMix64: small, fast and the same on every machine, so a seed names one sequence everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number from lo to hi, both included.
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Between(0, N - 1)];
  }

 private:
  std::uint64_t state_;
};

Sequence Generate(std::uint64_t seed);

}  // namespace velumo_fuzz
