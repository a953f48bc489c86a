#include "SimDesk.h"

#include <stdexcept>

namespace forms::sim {

namespace {
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

Desk::Desk(std::vector<TRect> monitors, TDateTime wallClockAtStart) : start_(wallClockAtStart) {
  for (const TRect& rect : monitors) monitors_.push_back({rect, true});
}

void Desk::AdvanceTo(Micros t) {
  if (t < now_) throw std::logic_error("virtual time runs backwards");
  now_ = t;
}

TDateTime Desk::WallClock() const { return {start_.Milliseconds + FloorDiv(now_ + clockOffset_, 1000)}; }

void Desk::SetMonitor(std::size_t index, const TRect& rect) {
  if (index > monitors_.size()) throw std::out_of_range("no monitor " + std::to_string(index));
  if (index == monitors_.size()) {
    monitors_.push_back({rect, true});
  } else {
    monitors_[index] = {rect, true};
  }
}

void Desk::RemoveMonitor(std::size_t index) {
  if (index >= monitors_.size()) throw std::out_of_range("no monitor " + std::to_string(index));
  monitors_[index].Present = false;
}

bool Desk::OpenObject(const std::string& name) { return objects_[name]++ > 0; }

void Desk::ReleaseObject(const std::string& name) {
  auto it = objects_.find(name);
  if (it != objects_.end() && --it->second == 0) objects_.erase(it);
}

}  // namespace forms::sim
