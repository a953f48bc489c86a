// A scenario for the simulated desk, as given on velumo-sim's command line.
#pragma once

#include <forms/SysUtils.h>
#include <forms/Types.h>

#include <SimDesk.h>
#include <SimKeyboard.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "DefaultStart.h"

namespace velumo_sim {

using forms::sim::Micros;

struct MouseEvent {
  enum class Kind { Move, Press, Release, Click };
  Kind What;
  int Form;  // 1 or 2
  int X;
  int Y;
};
struct KeyEvent {
  forms::sim::SimKey Key;
};
struct SecondCopy {};
struct JumpClock {
  Micros By;
};
struct MonitorChange {
  std::size_t Index;
  std::optional<forms::TRect> Rect;  // none: the monitor is gone
  std::optional<int> Dpi;            // none: its scale stays
};

using Action = std::variant<MouseEvent, KeyEvent, SecondCopy, JumpClock, MonitorChange>;

struct TimedAction {
  Micros At;
  Action What;
};

struct Scenario {
  std::vector<forms::TRect> Monitors{{0, 0, 1024, 768}};
  std::vector<int> MonitorDpis{96};  // each monitor's scale in dots per inch
  forms::TDateTime Start = DefaultStart();
  Micros Run = 2'000'000;
  std::vector<TimedAction> Actions;
};

// The scenario the arguments describe, or one line saying which argument is wrong and why.
std::variant<Scenario, std::string> ParseArguments(const std::vector<std::string>& args);

}  // namespace velumo_sim
