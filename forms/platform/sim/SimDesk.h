// The simulated desk that simulated processes share: virtual time, the local wall clock,
// the monitors and the kernel's named objects.
#pragma once

#include <forms/Platform.h>
#include <forms/SysUtils.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace forms::sim {

using Micros = std::int64_t;

struct SimMonitor {
  TRect Rect;
  bool Present = true;  // a monitor that is gone keeps its last rectangle
  int Dpi = 96;         // its scale: 96 is 100 %, 144 is 150 %
};

class Desk {
 public:
  Desk(std::vector<TRect> monitors, TDateTime wallClockAtStart);

  // Virtual time since the desk started; it only moves forwards.
  Micros Now() const { return now_; }
  void AdvanceTo(Micros t);

  // The local wall clock: advances with virtual time and jumps when told to.
  TDateTime WallClock() const;
  void JumpClock(Micros delta) { clockOffset_ += delta; }

  const std::vector<SimMonitor>& Monitors() const { return monitors_; }
  // An index one past the last adds a monitor (at 96 dpi); a monitor there keeps its scale.
  void SetMonitor(std::size_t index, const TRect& rect);
  void SetMonitorDpi(std::size_t index, int dpi);
  void RemoveMonitor(std::size_t index);

  // Named kernel objects, counted by open handles. Open returns true when the name existed;
  // a copy that creates an object may take ownership of it, which it keeps while it holds a
  // handle.
  bool OpenObject(const std::string& name, int copy, bool takeOwnership);
  void ReleaseObject(const std::string& name, int copy);
  bool ObjectExists(const std::string& name) const { return objects_.count(name) != 0; }
  // The copy owning the object, 0 for none.
  int ObjectOwner(const std::string& name) const;

  // The default font's height at 96 dpi; the first monitor's scale enlarges it.
  int TextHeight = 13;
  // No face opens, as on a machine without fonts: text measures as nothing at all.
  bool FontsMissing = false;
  std::string ExecutablePath = "C:\\Program Files\\Velumo\\Velumo.exe";

 private:
  Micros now_ = 0;
  TDateTime start_;
  Micros clockOffset_ = 0;
  std::vector<SimMonitor> monitors_;
  struct Object {
    int Handles = 0;
    int Owner = 0;
  };
  std::map<std::string, Object> objects_;
};

}  // namespace forms::sim
