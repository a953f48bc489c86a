/*
 * Holds the state that several simulated processes share through one Desk: a clock moved by
 * explicit calls, monitors addressed by index, and a table of named objects counted by handle.
 * Removing a monitor clears a flag instead of erasing its entry, so the indexes of the others stay
 * valid. Changes are not announced to anyone; callers read the new state when they need it.
 */
#include "SimDesk.h"

#include <chrono>
#include <stdexcept>

namespace forms::sim {

Desk::Desk(std::vector<TRect> monitors, TDateTime wallClockAtStart) : start_(wallClockAtStart) {
  for (const TRect& rect : monitors) monitors_.push_back({rect, true});
}

void Desk::AdvanceTo(Micros t) {
  if (t < now_) throw std::logic_error("virtual time runs backwards");
  now_ = t;
}

TDateTime Desk::WallClock() const {
  using namespace std::chrono;
  // floor rounds towards minus infinity, so a negative sum after a jump back stays in the right
  // millisecond: -1 microsecond gives -1 ms, where truncation would give 0.
  return {start_.Milliseconds + floor<milliseconds>(microseconds{now_ + clockOffset_}).count()};
}

void Desk::SetMonitor(std::size_t index, const TRect& rect) {
  if (index > monitors_.size()) throw std::out_of_range("no monitor " + std::to_string(index));
  if (index == monitors_.size()) {
    monitors_.push_back({rect, true});
  } else {
    monitors_[index].Rect = rect;
    monitors_[index].Present = true;
  }
}

void Desk::SetMonitorDpi(std::size_t index, int dpi) { monitors_.at(index).Dpi = dpi; }

void Desk::RemoveMonitor(std::size_t index) {
  if (index >= monitors_.size()) throw std::out_of_range("no monitor " + std::to_string(index));
  monitors_[index].Present = false;
}

bool Desk::OpenObject(const std::string& name, int copy, bool takeOwnership) {
  Object& object = objects_[name];
  // operator[] makes a new entry with 0 handles, so the count before the increment tells whether
  // the name existed.
  const bool existed = object.Handles++ > 0;
  if (!existed && takeOwnership) object.Owner = copy;
  return existed;
}

void Desk::ReleaseObject(const std::string& name, int copy) {
  auto it = objects_.find(name);
  if (it == objects_.end()) return;
  if (--it->second.Handles == 0) {
    objects_.erase(it);
  } else if (it->second.Owner == copy) {
    it->second.Owner = 0;  // a copy that closes its handle gives up what it owned
  }
}

int Desk::ObjectOwner(const std::string& name) const {
  const auto it = objects_.find(name);
  return it == objects_.end() ? 0 : it->second.Owner;
}

}  // namespace forms::sim
