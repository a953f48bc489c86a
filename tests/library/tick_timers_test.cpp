// Timer spacing of the non-Windows backends: a 15.625 ms system tick from the process start,
// intervals of at least 10 ms, due times counted from the start or the last firing.
#include <gtest/gtest.h>

#include <TickTimers.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

using forms::TickTimers;
using forms::TimerId;
using Micros = TickTimers::Micros;

Micros Us(double ms) { return std::llround(ms * 1000); }

struct Firing {
  TimerId Id;
  Micros At;
  bool operator==(const Firing&) const = default;
};

void PrintTo(const Firing& f, std::ostream* os) { *os << "timer " << f.Id << " @" << static_cast<double>(f.At) / 1000; }

// Plays the timers up to `until` as a backend's loop does: wait for the next fire tick, then
// fire what is due there. onFire runs as the timer's handler.
std::vector<Firing> Play(TickTimers& timers, Micros until,
                         const std::function<void(TimerId, Micros)>& onFire = nullptr) {
  std::vector<Firing> fired;
  while (const auto tick = timers.NextFire()) {
    if (*tick > until) break;
    for (auto id = timers.TakeNextDue(*tick); id; id = timers.TakeNextDue(*tick, *id)) {
      fired.push_back({*id, *tick});
      if (onFire) onFire(*id, *tick);
    }
  }
  return fired;
}

struct SpacingCase {
  const char* Name;
  unsigned IntervalMs;
  double StartMs;
  double UntilMs;
  std::vector<double> FiresMs;
};

TEST(TickTimers, FiresOnTheFirstTickAtOrAfterEachDueTime) {
  const std::vector<SpacingCase> cases = {
      {"5 ms counts as 10 ms: every tick", 5, 0, 50, {15.625, 31.25, 46.875}},
      {"0 ms counts as 10 ms", 0, 0, 50, {15.625, 31.25, 46.875}},
      {"10 ms", 10, 0, 50, {15.625, 31.25, 46.875}},
      {"15 ms still fits between ticks", 15, 0, 50, {15.625, 31.25, 46.875}},
      {"16 ms skips every other tick", 16, 0, 100, {31.25, 62.5, 93.75}},
      {"50 ms", 50, 0, 200, {62.5, 125, 187.5}},
      {"100 ms: due 209.375 fires at 218.75", 100, 0, 250, {109.375, 218.75}},
      {"500 ms falls on ticks", 500, 0, 1100, {500, 1000}},
      {"1000 ms falls on ticks", 1000, 0, 3100, {1000, 2000, 3000}},
      {"started between ticks", 100, 3, 250, {109.375, 218.75}},
      {"300000 ms started on a tick", 300000, 765.625, 700000, {300765.625, 600765.625}},
  };
  for (const SpacingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TickTimers timers;
    timers.Start(1, c.IntervalMs, Us(c.StartMs));
    std::vector<Firing> expected;
    for (double ms : c.FiresMs) expected.push_back({1, Us(ms)});
    EXPECT_EQ(Play(timers, Us(c.UntilMs)), expected);
  }
}

TEST(TickTimers, TimersOnOneTickFireInCreationOrderNotStartOrder) {
  TickTimers timers;
  timers.Start(5, 100, 0);
  timers.Start(3, 100, 0);
  timers.Start(2, 5, 0);   // fires on every tick, the 500 ms one's included
  timers.Start(1, 500, 0);
  std::vector<Firing> atShared;
  for (const Firing& f : Play(timers, Us(500))) {
    if (f.At == Us(109.375) || f.At == Us(500)) atShared.push_back(f);
  }
  const std::vector<Firing> expected = {
      {2, Us(109.375)}, {3, Us(109.375)}, {5, Us(109.375)}, {1, Us(500)}, {2, Us(500)}};
  EXPECT_EQ(atShared, expected);
}

TEST(TickTimers, AHandlerThatStopsOrRestartsALaterTimerOfTheSameTickSkipsIt) {
  struct Case {
    const char* Name;
    std::function<void(TickTimers&, Micros)> FirstHandlerDoes;  // what timer 1 does to timer 2
    std::vector<Firing> Expected;
  };
  const std::vector<Case> cases = {
      {"stopped", [](TickTimers& t, Micros) { t.Stop(2); }, {{1, Us(109.375)}, {1, Us(218.75)}}},
      {"restarted: due 209.375",
       [](TickTimers& t, Micros now) { t.Start(2, 100, now); },
       {{1, Us(109.375)}, {1, Us(218.75)}, {2, Us(218.75)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TickTimers timers;
    timers.Start(1, 100, 0);
    timers.Start(2, 100, 0);
    bool first = true;
    const auto fired = Play(timers, Us(250), [&](TimerId id, Micros at) {
      if (id != 1 || !first) return;
      first = false;
      c.FirstHandlerDoes(timers, at);
    });
    EXPECT_EQ(fired, c.Expected);
  }
}

TEST(TickTimers, StartAgainRestartsTheCount) {
  TickTimers timers;
  timers.Start(1, 100, 0);
  timers.Start(1, 100, Us(50));  // due at 150, not at 100
  const std::vector<Firing> expected = {{1, Us(156.25)}, {1, Us(265.625)}};
  EXPECT_EQ(Play(timers, Us(300)), expected);
}

TEST(TickTimers, StopEndsTheTimer) {
  TickTimers timers;
  timers.Start(1, 100, 0);
  timers.Start(2, 500, 0);
  timers.Stop(1);
  timers.Stop(7);  // never started: nothing happens
  EXPECT_FALSE(timers.Empty());
  EXPECT_EQ(timers.NextFire(), Us(500));
  EXPECT_EQ(timers.TakeNextDue(Us(109.375)), std::nullopt);
  timers.Stop(2);
  EXPECT_TRUE(timers.Empty());
  EXPECT_EQ(timers.NextFire(), std::nullopt);
}

TEST(TickTimers, ALateFiringCountsTheNextDueTimeFromWhenItFired) {
  // A loop that was busy sees the 5 ms timer only at the second tick.
  TickTimers timers;
  timers.Start(1, 5, 0);
  EXPECT_EQ(timers.TakeNextDue(Us(0)), std::nullopt);
  EXPECT_EQ(timers.TakeNextDue(Us(31.25)), 1u);
  EXPECT_EQ(timers.TakeNextDue(Us(31.25)), std::nullopt);  // once per tick
  EXPECT_EQ(timers.NextFire(), Us(46.875));      // due at 41.25
}

}  // namespace
