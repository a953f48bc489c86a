/*
 * Keeps exact due times in a list sorted by id and rounds them up to a clock tick when the next
 * wake is asked for. A loop sleeps until NextFire, then calls TakeNextDue with the id it last gave
 * until it gets nullopt.
 */
#include "TickTimers.h"

#include <algorithm>

namespace forms {

namespace {
constexpr TickTimers::Micros kMinimumInterval = 10'000;

TickTimers::Micros TickAtOrAfter(TickTimers::Micros t) {
  // Rounds up to a whole tick: 15,625 stays, 15,626 becomes 31,250.
  return (t + TickTimers::kTick - 1) / TickTimers::kTick * TickTimers::kTick;
}
}  // namespace

void TickTimers::Start(TimerId id, unsigned intervalMs, Micros now) {
  const Micros interval = std::max<Micros>(Micros{intervalMs} * 1000, kMinimumInterval);
  const auto at = std::lower_bound(timers_.begin(), timers_.end(), id,
                                   [](const Timer& timer, TimerId wanted) { return timer.id < wanted; });
  if (at != timers_.end() && at->id == id) {
    *at = {id, interval, now + interval};
  } else {
    timers_.insert(at, {id, interval, now + interval});
  }
}

void TickTimers::Stop(TimerId id) {
  std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; });
}

std::optional<TickTimers::Micros> TickTimers::NextFire() const {
  std::optional<Micros> next;
  for (const Timer& timer : timers_) {
    const Micros at = TickAtOrAfter(timer.due);
    if (!next || at < *next) next = at;
  }
  return next;
}

std::optional<TimerId> TickTimers::TakeNextDue(Micros now, TimerId after) {
  for (Timer& timer : timers_) {
    if (timer.id <= after || timer.due > now) continue;
    // Counted from now, not from the old due time, so a late wake fires the timer once instead of
    // in a burst.
    timer.due = now + timer.interval;
    return timer.id;
  }
  return std::nullopt;
}

}  // namespace forms
