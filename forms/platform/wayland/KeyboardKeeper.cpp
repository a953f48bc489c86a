#include "KeyboardKeeper.h"

namespace forms {

KeyboardKeeper::Step KeyboardKeeper::Settle(Place place, bool boxUp, bool canTakeBack, Micros now) {
  if (place.Window || place.OnBox) {
    if (place.Window) holder_ = place.Window;
    waitUntil_.reset();
    return {};
  }
  if (!holder_ || gaveWay_) return {};
  const bool unanswered = waitUntil_.has_value();
  if (unanswered && now < *waitUntil_) return {};
  waitUntil_.reset();
  // An attempt left unanswered counts on; after one answered, only the last span's count, so
  // that another program taking the keyboard again and again ends the duel.
  if (!unanswered) {
    while (!attempts_.empty() && now - attempts_.front() >= kSpan) attempts_.pop_front();
  }
  if (!boxUp && canTakeBack && attempts_.size() < kAttempts) {
    attempts_.push_back(now);
    waitUntil_ = now + kWait;
    return {holder_, 0};
  }
  gaveWay_ = true;
  return {0, holder_};
}

KeyboardKeeper::Step KeyboardKeeper::TakenOver(WindowId window) {
  if (!window || gaveWay_) return {};
  gaveWay_ = true;
  return {0, window};
}

void KeyboardKeeper::Forget(WindowId window) {
  if (holder_ != window) return;
  holder_ = 0;
  waitUntil_.reset();
}

}  // namespace forms
