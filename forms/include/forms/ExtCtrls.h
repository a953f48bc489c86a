// Timers.
#pragma once

#include <forms/Controls.h>
#include <forms/Platform.h>

namespace forms {

// Calls OnTimer every Interval milliseconds while enabled. A new interval restarts the count;
// enabling an enabled timer changes nothing.
class TTimer : public TComponent {
 public:
  TTimer();
  ~TTimer() override;

  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned interval);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

 private:
  friend class TApplication;
  friend class DesignReader;

  // Starts counting a timer that was enabled while its design was read.
  void Loaded() { Update(); }
  void Fire();
  void Update();
  void Changed();

  TimerId id_;
  unsigned interval_ = 1000;
  bool enabled_ = true;
  bool running_ = false;
};

}  // namespace forms
