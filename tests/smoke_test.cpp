/*
 * Runs the program on a simulated desk, samples one form value mid-run, then checks how a separate
 * replay's trace ends.
 */
#include <gtest/gtest.h>

#include "SimRun.h"
#include "Trace.h"
#include "Unit1.h"

using namespace velumo_test;

TEST(Smoke, HarnessRuns) {
  SimRun run;
  int alpha = -1;
  run.At(751, [&] { alpha = Form1->AlphaBlendValue(); });
  EXPECT_EQ(run.Run(1000), std::nullopt);
  EXPECT_EQ(alpha, 240);
  const auto lines = RunTrace({"--run", "100"});
  EXPECT_EQ(lines.back().Ev, "end-of-run");
}
