// Makes a failing sequence small: drops steps and monitors and plainer values for the rest,
// as long as the sequence still fails the same way.
#pragma once

#include <functional>

#include "Check.h"
#include "Sequence.h"

namespace velumo_fuzz {

struct Shrunk {
  Sequence Smallest;
  Verdict Failure;        // the smallest sequence's
  std::size_t Tries = 0;  // sequences checked on the way
};

using Checker = std::function<Verdict(const Sequence&)>;

// failing must fail check; every sequence kept fails it with the same Kind. At most maxTries
// candidates are checked.
Shrunk Shrink(const Sequence& failing, const Checker& check, std::size_t maxTries = 4000);

}  // namespace velumo_fuzz
