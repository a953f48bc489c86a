// The fuzz in the test command: random input sequences from fixed seeds and every kept
// regression case keep each promise (see Check.h); the command lines the fuzz prints replay
// the same in velumo-sim; and shrinking leaves only what a failure needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Check.h"
#include "Generate.h"
#include "Shrink.h"
#include "Trace.h"

using namespace velumo_fuzz;

namespace {

// A failure as a person needs it: what broke, and the smallest sequence that still breaks it.
std::string Report(const Sequence& failing, const Verdict& v) {
  const Shrunk shrunk = Shrink(failing, Check);
  return v.Kind + ": " + v.Failure + "\n  " + CommandLine(failing) + "\nshrunk to: " + shrunk.Failure.Failure + "\n  " +
         CommandLine(shrunk.Smallest) + "\nkeep it in tests/fuzz/regressions.txt";
}

// Seeds 1 to 4000 (VELUMO_FUZZ_SEQUENCES, when set, says how many), in four blocks that
// CTest can run side by side.
std::uint64_t Block() {
  const char* count = std::getenv("VELUMO_FUZZ_SEQUENCES");
  return (count ? std::strtoull(count, nullptr, 10) : 4000) / 4;
}

class FixedSeeds : public testing::TestWithParam<std::uint64_t> {};

TEST_P(FixedSeeds, KeepEveryPromise) {
  const std::uint64_t block = Block();
  for (std::uint64_t seed = GetParam() * block + 1; seed <= (GetParam() + 1) * block; ++seed) {
    const Sequence sequence = Generate(seed);
    const Verdict v = Check(sequence);
    if (!v.Ok()) {
      ADD_FAILURE() << "seed " << seed << ": " << Report(sequence, v);
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(fuzz, FixedSeeds, testing::Values(0, 1, 2, 3));

std::vector<std::string> RegressionLines() {
  std::vector<std::string> lines;
  std::ifstream in(VELUMO_FUZZ_REGRESSIONS);
  EXPECT_TRUE(in) << VELUMO_FUZZ_REGRESSIONS;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

TEST(fuzz, RegressionCasesKeepEveryPromise) {
  for (const std::string& line : RegressionLines()) {
    const auto parsed = ParseCommandLine(line);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
      ADD_FAILURE() << *error << "\n  " << line;
      continue;
    }
    const Verdict v = CheckIsolated(std::get<Sequence>(parsed));
    EXPECT_TRUE(v.Ok()) << v.Kind << ": " << v.Failure << "\n  " << line;
  }
}

// A printed sequence reads back as itself, and velumo-sim, given its arguments, ends the
// program at the same instant as the fuzz saw (or not at all).
TEST(fuzz, CommandLinesReplayTheSameInVelumoSim) {
  int replayed = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const Sequence sequence = Generate(seed);
    const std::string line = CommandLine(sequence);
    const auto parsed = ParseCommandLine(line);
    ASSERT_TRUE(std::holds_alternative<Sequence>(parsed)) << std::get<std::string>(parsed) << "\n  " << line;
    ASSERT_TRUE(std::get<Sequence>(parsed) == sequence) << line;
    if (!SimCanReplay(sequence)) continue;

    const Verdict v = Check(sequence);
    ASSERT_TRUE(v.Ok()) << v.Failure;
    const auto trace = velumo_test::RunTrace(Arguments(sequence));
    ASSERT_FALSE(trace.empty());
    const velumo_test::TraceLine& last = trace.back();
    if (v.Ended < 0) {
      EXPECT_TRUE(last.Is("end-of-run")) << line;
    } else {
      EXPECT_TRUE(last.Is("exit", "code", "0")) << line;
      EXPECT_EQ(std::llround(last.T * 1000), v.Ended) << line;
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 100);
}

// A planted failure: a "q" key a second or more into a run that lasts past it.
Verdict PlantedFailure(const Sequence& s) {
  for (const Step& step : s.Steps) {
    const auto* key = std::get_if<Key>(&step.What);
    if (key && key->Name == "q" && step.At >= 1'000'000 && s.Run > step.At) return {"planted", "q"};
  }
  return {};
}

TEST(fuzz, ShrinkingLeavesOnlyWhatTheFailureNeeds) {
  Sequence big;
  for (std::uint64_t seed = 1; big.Steps.size() < 30; ++seed) big = Generate(seed);
  for (Step& step : big.Steps) {
    if (const auto* key = std::get_if<Key>(&step.What); key && key->Name == "q") step.What = Key{"w"};
  }
  Step q;
  q.At = 1'234'567;
  q.What = Key{"q"};
  big.Steps.insert(big.Steps.begin() + 10, q);
  std::stable_sort(big.Steps.begin(), big.Steps.end(), [](const Step& a, const Step& b) { return a.At < b.At; });
  big.Run = std::max(big.Run, Micros{5'000'000});
  ASSERT_FALSE(PlantedFailure(big).Ok());

  const Shrunk shrunk = Shrink(big, PlantedFailure);
  EXPECT_EQ(shrunk.Failure.Kind, "planted");
  ASSERT_EQ(shrunk.Smallest.Steps.size(), 1u) << CommandLine(shrunk.Smallest);
  EXPECT_EQ(shrunk.Smallest.Steps[0], (Step{1'200'000, Key{"q"}}));
  EXPECT_EQ(shrunk.Smallest.Monitors, (std::vector<forms::TRect>{{0, 0, 1024, 768}}));
  EXPECT_LE(shrunk.Smallest.Run, 1'300'000);
  EXPECT_EQ(shrunk.Smallest.Start.Milliseconds, velumo_sim::DefaultStart().Milliseconds);
}

}  // namespace
