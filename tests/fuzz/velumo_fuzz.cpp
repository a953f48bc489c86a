// velumo-fuzz: runs many random input sequences on the simulated desk, each in a process of
// its own, shrinks every one that fails, prints it as a velumo-sim command line and keeps it
// in regressions.txt for fuzz_test. Exits 1 when any sequence failed.
//
//   velumo-fuzz [--seed N] [--count N] [--in-process] [--keep N] [--no-save]
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "Check.h"
#include "Generate.h"
#include "Shrink.h"

using namespace velumo_fuzz;

namespace {

struct Options {
  std::uint64_t Seed = 1'000'000;  // the test command covers the seeds from 1
  std::uint64_t Count = 100'000;
  bool InProcess = false;  // faster, but a crash ends the run
  std::size_t Keep = 20;   // failures to shrink and keep; later ones are only counted
  bool Save = true;
};

// Returns the exit code so that main can return the call directly; 2 keeps a bad command line
// apart from 1, a failed sequence.
int Usage(const std::string& why) {
  std::cerr << "velumo-fuzz: " << why << "\n"
            << "usage: velumo-fuzz [--seed N] [--count N] [--in-process] [--keep N] [--no-save]\n";
  return 2;
}

// Reads a whole decimal number and reports whether the text was one. out is written even when the
// result is false, so callers must test the result before they use it.
bool Number(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a new one.
  errno = 0;
  out = std::strtoull(text, &end, 10);
  // end == text means no digits were read, and a character left at end means trailing text, as in
  // "12x". strtoull accepts "-1" and wraps it to a huge value, hence the test of the first
  // character.
  return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

// Adds the case to the regression file unless it is there already.
bool Keep(const std::string& comment, const std::string& line) {
  {
    // The enclosing block closes this reader before the same file is opened for appending. If the
    // file cannot be opened, the loop reads nothing and the case counts as new.
    std::ifstream in(VELUMO_FUZZ_REGRESSIONS);
    for (std::string known; std::getline(in, known);) {
      // Compares the command line alone, not the comment with its seed, so two seeds that shrink
      // to the same sequence are stored once.
      if (known == line) return false;
    }
  }
  std::ofstream out(VELUMO_FUZZ_REGRESSIONS, std::ios::app);
  // The regression test skips empty lines and those starting with '#', so only the command line is
  // read back as a case.
  out << "\n# " << comment << "\n" << line << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::uint64_t value = 0;
    if (arg == "--in-process") {
      options.InProcess = true;
    } else if (arg == "--no-save") {
      options.Save = false;
    } else if (arg == "--seed" || arg == "--count" || arg == "--keep") {
      if (i + 1 >= argc || !Number(argv[i + 1], value)) return Usage(arg + " needs a whole number");
      ++i;
      if (arg == "--seed") options.Seed = value;
      // The summary prints Seed + Count - 1 as the last seed, which a count of 0 would put before
      // the first.
      if (arg == "--count" && value == 0) return Usage("--count must be at least 1");
      if (arg == "--count") options.Count = value;
      if (arg == "--keep") options.Keep = static_cast<std::size_t>(value);
    } else {
      return Usage("unknown argument '" + arg + "'");
    }
  }

  // The same checker judges the generated sequences and the shrink candidates, so the kinds that
  // shrinking compares come from the same way of running.
  const Checker check = options.InProcess ? Checker(Check) : Checker(CheckIsolated);
  const auto started = std::chrono::steady_clock::now();
  std::size_t steps = 0, actions = 0, events = 0, faded = 0, clicked = 0, running = 0, boxes = 0, copies = 0;
  Micros virtualTime = 0;
  std::map<std::string, std::size_t> failures;
  std::size_t failed = 0;

  for (std::uint64_t n = 0; n < options.Count; ++n) {
    const std::uint64_t seed = options.Seed + n;
    const Sequence sequence = Generate(seed);
    const Verdict v = check(sequence);
    steps += sequence.Steps.size();
    actions += v.Actions;
    events += v.Events;
    boxes += v.Boxes;
    copies += v.Copies;
    // A negative Ended means the program was still running when its time was up, so the whole Run
    // counts. The totals are taken before the Ok test and so include failing sequences.
    virtualTime += v.Ended >= 0 ? v.Ended : sequence.Run;
    if (v.Ended < 0) {
      ++running;
    } else if (v.ByClick) {
      ++clicked;
    } else {
      ++faded;
    }
    // Progress goes to stderr, which leaves stdout to the failures and the summary. The first line
    // appears at n = 9'999, after 10'000 sequences.
    if (n % 10'000 == 9'999) std::cerr << "velumo-fuzz: " << n + 1 << " sequences\n";
    if (v.Ok()) continue;

    ++failed;
    ++failures[v.Kind];
    std::cout << "FAIL seed " << seed << ": " << v.Kind << ": " << v.Failure << "\n";
    // failed already includes this one: with Keep at 20 the twentieth failure is still shrunk and
    // the twenty-first is only printed and counted. A Keep of 0 shrinks none.
    if (failed > options.Keep) continue;
    const Shrunk shrunk = Shrink(sequence, check);
    const std::string line = CommandLine(shrunk.Smallest);
    std::cout << "  shrunk in " << shrunk.Tries << " tries to " << shrunk.Smallest.Steps.size()
              << " steps: " << shrunk.Failure.Failure << "\n  " << line << "\n";
    if (!SimCanReplay(shrunk.Smallest)) std::cout << "  (rpress/rrelease: the right button, which velumo-sim lacks)\n";
    // Save is tested first because Keep writes to the file as soon as it is called.
    if (options.Save &&
        Keep("seed " + std::to_string(seed) + ", " + shrunk.Failure.Kind + ": " + shrunk.Failure.Failure, line)) {
      std::cout << "  kept in " << VELUMO_FUZZ_REGRESSIONS << "\n";
    }
  }

  // Includes the time spent on shrinking, not just the generated sequences.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "velumo-fuzz: seeds " << options.Seed << " to " << options.Seed + options.Count - 1 << "\n"
            << "  sequences:    " << options.Count << (options.InProcess ? " (in this process)" : " (one process each)")
            << "\n"
            << "  actions:      " << steps << " generated, " << actions << " taken before the program ended\n"
            << "  events:       " << events << " handed to the program (input, timers, paints)\n"
            << "  virtual time: " << static_cast<double>(virtualTime) / 3.6e9 << " hours\n"
            << "  endings:      " << faded << " by fade-out, " << clicked << " by a click, " << running
            << " still running at the end of their run\n"
            << "  also:         " << boxes << " key-press boxes, " << copies << " second copies\n"
            << "  time taken:   " << seconds << " s\n"
            << "  failures:     " << failed;
  for (const auto& [kind, count] : failures) std::cout << ", " << kind << " " << count;
  std::cout << "\n";
  return failed == 0 ? 0 : 1;
}
