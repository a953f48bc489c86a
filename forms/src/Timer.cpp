/*
 * Drives a native timer from a component's settings. Registering with Application yields the id
 * that starts, stops and finally unregisters it. While loading, setters just store their values,
 * and Loaded then applies them through one Update.
 */
#include <forms/ExtCtrls.h>
#include <forms/Forms.h>

namespace forms {

TTimer::TTimer(TComponent* owner) : TComponent(owner), id_(Application->AddTimer(this)) {}

TTimer::~TTimer() {
  // Stopped before its id is given up.
  if (running_) Application->Native().StopTimer(id_);
  Application->RemoveTimer(id_);
}

void TTimer::SetInterval(unsigned interval) {
  if (interval == interval_) return;
  interval_ = interval;
  if (Loading()) return;
  Update();
  if (auto* observer = Application->Observer()) observer->TimerChanged(*this);
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (Loading()) return;
  Update();
  if (auto* observer = Application->Observer()) observer->TimerChanged(*this);
}

void TTimer::Loaded() { Update(); }

void TTimer::Fire() {
  // Checked again here, so a tick that arrives after the timer was disabled does nothing.
  if (enabled_ && OnTimer) OnTimer(this);
}

// Every change of interval or state (re)starts the native timer, so its count begins anew.
void TTimer::Update() {
  Platform& platform = Application->Native();
  if (enabled_ && interval_ > 0 && OnTimer) {
    platform.StartTimer(id_, interval_);
    running_ = true;
  } else if (running_) {
    platform.StopTimer(id_);
    running_ = false;
  }
}

}  // namespace forms
