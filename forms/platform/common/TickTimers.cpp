#include "TickTimers.h"

#include <algorithm>

namespace forms {

namespace {
constexpr TickTimers::Micros kMinimumInterval = 10'000;

TickTimers::Micros TickAtOrAfter(TickTimers::Micros t) {
  return (t + TickTimers::kTick - 1) / TickTimers::kTick * TickTimers::kTick;
}
}  // namespace

void TickTimers::Start(TimerId id, unsigned intervalMs, Micros now) {
  const Micros interval = std::max<Micros>(Micros{intervalMs} * 1000, kMinimumInterval);
  timers_[id] = {interval, now + interval};
}

void TickTimers::Stop(TimerId id) { timers_.erase(id); }

std::optional<TickTimers::Micros> TickTimers::NextFire() const {
  std::optional<Micros> next;
  for (const auto& [id, timer] : timers_) {
    const Micros at = TickAtOrAfter(timer.due);
    if (!next || at < *next) next = at;
  }
  return next;
}

std::vector<TimerId> TickTimers::DueAt(Micros now) const {
  std::vector<TimerId> due;
  for (const auto& [id, timer] : timers_) {
    if (timer.due <= now) due.push_back(id);
  }
  return due;
}

bool TickTimers::TakeIfDue(TimerId id, Micros now) {
  auto it = timers_.find(id);
  if (it == timers_.end() || it->second.due > now) return false;
  it->second.due = now + it->second.interval;
  return true;
}

}  // namespace forms
