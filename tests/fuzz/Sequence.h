// One input sequence for the fuzz: a desk, a start time and timed actions, in the terms of
// velumo-sim's command line, plus the right mouse button, which velumo-sim has no word for.
#pragma once

#include <SimDesk.h>
#include <forms/SysUtils.h>
#include <forms/Types.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "DefaultStart.h"

namespace velumo_fuzz {

using forms::sim::Micros;

// Times in microseconds: a millisecond, and the system tick every timer fires on.
constexpr Micros kMs = 1000;
constexpr Micros kTick = 15'625;

struct Mouse {
  enum class Kind { Move, Press, Release, Click };
  Kind What = Kind::Move;
  bool Right = false;  // the right button; a click is always the left one
  int Form = 1;        // 1 or 2, in that form's client coordinates
  int X = 0;
  int Y = 0;
  bool operator==(const Mouse&) const = default;
};
struct Key {
  std::string Name;  // as velumo-sim names it: "a", "Shift+Tab", "F10"
  bool operator==(const Key&) const = default;
};
struct SecondCopy {
  bool operator==(const SecondCopy&) const = default;
};
struct JumpClock {
  Micros By = 0;
  bool operator==(const JumpClock&) const = default;
};
struct MonitorChange {
  std::size_t Index = 0;
  std::optional<forms::TRect> Rect;  // none: the monitor is gone
  bool operator==(const MonitorChange&) const = default;
};

using Action = std::variant<Mouse, Key, SecondCopy, JumpClock, MonitorChange>;

struct Step {
  Micros At = 0;
  Action What;
  bool operator==(const Step&) const = default;
};

struct Sequence {
  std::vector<forms::TRect> Monitors{{0, 0, 1024, 768}};
  forms::TDateTime Start = velumo_sim::DefaultStart();
  Micros Run = 2'000'000;
  std::vector<Step> Steps;  // in order of time; steps of one instant run in this order
  bool operator==(const Sequence& o) const {
    return Monitors == o.Monitors && Start.Milliseconds == o.Start.Milliseconds && Run == o.Run && Steps == o.Steps;
  }
};

// Whether every step is one velumo-sim can be told (no right button).
bool SimCanReplay(const Sequence& sequence);
// Whether the monitor changes name monitors that exist at their time, as velumo-sim demands.
bool MonitorsValid(const Sequence& sequence);

// The arguments of velumo-sim for the sequence, one word each.
std::vector<std::string> Arguments(const Sequence& sequence);
// The same as one line a shell takes: velumo-sim --monitors … --at '1000:key a'. Right-button
// steps print as "rpress"/"rrelease", which only the fuzz reads.
std::string CommandLine(const Sequence& sequence);
// Reads what CommandLine writes (the program name first is optional), or says what is wrong.
std::variant<Sequence, std::string> ParseCommandLine(const std::string& line);

std::string Describe(const Step& step);

}  // namespace velumo_fuzz
