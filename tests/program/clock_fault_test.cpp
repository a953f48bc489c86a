// The wall clock jumps (set by hand, a time service, a change to or from summer time) while
// the clock shows: the next tick shows the new local time, and every timer keeps its rhythm,
// because timers count on the platform's steady clock, never on the wall clock.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ProgramChecks.h"
#include "Trace.h"

namespace {

using namespace velumo_test;

struct FaultCase {
  const char* Name;
  const char* Start;
  const char* JumpSeconds;  // at t = 200000, between two relocations
  const char* Time;         // shown from the first tick after the jump
  const char* Date;
};

// The instants at which Form1's time text changed.
std::vector<double> TextChanges(const std::vector<TraceLine>& lines) {
  std::vector<double> times;
  std::string shown = " ";
  for (const TraceLine& l : Select(lines, "label", "label", "Label1")) {
    if (l.Get("form") != "Form1" || l.Get("caption") == shown) continue;
    shown = l.Get("caption");
    times.push_back(l.T);
  }
  return times;
}

TEST(program, WallClockJumpsShowAtOnceAndTimersKeepTheirRhythm) {
  const FaultCase cases[] = {
      {"an hour back", "2009-01-05 09:03:07.000", "-3600", "08:06:27", "Mo 05.01.09"},
      {"a day forward", "2009-01-05 09:03:07.000", "86400", "09:06:27", "Di 06.01.09"},
      // Summer time ends: at 03:00 local the clock goes back to 02:00.
      {"summer time ends", "2023-10-29 02:56:40.000", "-3600", "02:00:00", "So 29.10.23"},
      // Summer time begins: at 02:00 local the clock goes on to 03:00.
      {"summer time begins", "2024-03-31 01:56:40.000", "3600", "03:00:00", "So 31.03.24"},
  };
  const std::vector<std::string> base = {"--run", "700000"};
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--start", c.Start});
    const auto steady = RunTrace(args);
    args.insert(args.end(), {"--at", std::string("200000:jump-clock ") + c.JumpSeconds});
    const auto jumped = RunTrace(args);

    // The first text written after the jump is the new local time.
    std::optional<TraceLine> first;
    for (const TraceLine& l : Select(jumped, "label", "label", "Label1")) {
      if (l.Get("form") == "Form1" && l.T > 200000) {
        first = l;
        break;
      }
    }
    ASSERT_TRUE(first.has_value());
    EXPECT_LE(first->T, 200000 + 109.375) << "shown on the next clock tick";
    EXPECT_EQ(first->Get("caption"), c.Time);
    std::string date;
    for (const TraceLine& l : Select(jumped, "label", "label", "Label2")) {
      if (l.Get("form") == "Form1" && l.T <= first->T) date = l.Get("caption");
    }
    EXPECT_EQ(date, c.Date);

    // The relocations come at the same instants as without the jump: 500, then every five
    // minutes from the end of the fade-in.
    std::vector<double> moves;
    for (const TraceLine& l : Select(jumped, "timer", "timer", "Timer4")) {
      if (l.T > 0) moves.push_back(l.T);  // at 0: the design's own values
    }
    EXPECT_EQ(moves, std::vector<double>{765.625}) << "Timer4 is only ever set once, to five minutes";
    auto relocations = [](const std::vector<TraceLine>& lines) {
      std::vector<double> at;
      for (const TraceLine& l : Select(lines, "label", "label", "Label2")) {
        if (l.Get("form") == "Form1" && (at.empty() || at.back() != l.T) && std::stod(l.Get("top")) != 352) {
          at.push_back(l.T);
        }
      }
      std::vector<double> ticks;
      for (double t : at) {
        if (t == 500 || (t > 765.625 && std::fmod(t - 765.625, 300000) == 0)) ticks.push_back(t);
      }
      return ticks;
    };
    EXPECT_EQ(relocations(jumped), relocations(steady));
    EXPECT_EQ(relocations(jumped), (std::vector<double>{500, 300765.625, 600765.625}));
    // The clock ticks on its grid, 109.375 ms apart, across the jump.
    const std::vector<double> ticks = TextChanges(jumped);
    ASSERT_GT(ticks.size(), 600u);
    for (double t : ticks) {
      ASSERT_EQ(std::fmod(t, 109.375), 0) << "a text change off the clock's tick at " << t;
    }
  }
}

}  // namespace
