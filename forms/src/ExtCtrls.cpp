/*
 * Runs a timer on the backend's native one: changes pass through Changed to Update, which starts
 * or stops it, and ticks come back through Fire.
 */
#include <forms/ExtCtrls.h>
#include <forms/Forms.h>

#include "Runtime.h"

namespace forms {

// Application must exist before the first timer is created, as it hands out the id.
TTimer::TTimer() : id_(Application->AddTimer(this)) {}

TTimer::~TTimer() {
  if (running_) Native().StopTimer(id_);
  Application->RemoveTimer(id_);
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  Changed();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void TTimer::Changed() {
  if (Loading()) return;
  Update();
  if (auto* observer = Application->Observer()) observer->TimerChanged(*this);
}

void TTimer::Fire() {
  // Checked again here, since a tick may arrive after the timer was disabled.
  if (enabled_ && OnTimer) OnTimer(this);
}

// Every change of interval or state (re)starts the native timer, so its count begins anew.
void TTimer::Update() {
  if (enabled_ && interval_ > 0 && OnTimer) {
    Native().StartTimer(id_, interval_);
    running_ = true;
  } else if (running_) {
    Native().StopTimer(id_);
    running_ = false;
  }
}

}  // namespace forms
