// Timers delivered as Windows delivers them by default, for backends whose native timers are
// exact. The system clock ticks every 15.625 ms from the process start; a timer started at s
// is due at s + max(interval, 10 ms) and fires at the first tick at or after that; after
// firing at f it is next due at f + that interval. Timers firing on one tick fire in the order
// they were created (their ids grow with creation).
#pragma once

#include <forms/Platform.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace forms {

class TickTimers {
 public:
  using Micros = std::int64_t;  // since the process start
  static constexpr Micros kTick = 15'625;

  void Start(TimerId id, unsigned intervalMs, Micros now);
  void Stop(TimerId id);
  bool Empty() const { return timers_.empty(); }

  // The tick at which the next timer fires; nullopt when none runs.
  std::optional<Micros> NextFire() const;
  // The timers due at tick `now`, in creation order. Fire each through TakeIfDue, which
  // re-arms it, so a timer stopped or restarted by an earlier handler of the tick is skipped.
  std::vector<TimerId> DueAt(Micros now) const;
  bool TakeIfDue(TimerId id, Micros now);

 private:
  struct Timer {
    Micros interval;
    Micros due;
  };
  std::map<TimerId, Timer> timers_;
};

}  // namespace forms
