// Timers delivered as Windows delivers them by default, for backends whose native timers are
// exact. The system clock ticks every 15.625 ms from the process start; a timer started at s
// is due at s + max(interval, 10 ms) and fires at the first tick at or after that; after
// firing at f it is next due at f + that interval. Timers firing on one tick fire in the order
// they were created (their ids grow with creation).
#pragma once

#include <forms/Platform.h>

#include <cstdint>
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
  // The first timer created after `after` (0: any) that is due at tick `now`, re-armed from
  // `now`; nullopt when none is. Calling it again with the id it gave fires a tick's timers in
  // creation order, each once, skipping one that an earlier handler stopped or restarted.
  std::optional<TimerId> TakeNextDue(Micros now, TimerId after = 0);

 private:
  struct Timer {
    TimerId id;
    Micros interval;
    Micros due;
  };
  // In creation order, which is id order. A flat list: a loop asks for the next fire on every
  // wake, and a handful of timers is read fastest straight through, with nothing to allocate.
  std::vector<Timer> timers_;
};

}  // namespace forms
