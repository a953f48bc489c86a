#include "Replay.h"

#include <forms/Forms.h>

#include <Velumo.h>

#include <sstream>
#include <stdexcept>

#include "Child.h"
#include "ProgramForms.h"
#include "Trace.h"

namespace velumo_sim {

namespace {

using forms::sim::Desk;
using forms::sim::SimPlatform;

void Mouse(SimPlatform& platform, const MouseEvent& e) {
  const forms::WindowId window = WindowOf(e.Form);
  if (!window) return;  // that window is not there: the pointer is over bare desktop
  switch (e.What) {
    case MouseEvent::Kind::Move: platform.UserMove(window, e.X, e.Y); break;
    case MouseEvent::Kind::Press: platform.UserPress(window, e.X, e.Y); break;
    case MouseEvent::Kind::Release: platform.UserRelease(window, e.X, e.Y); break;
    case MouseEvent::Kind::Click:
      platform.UserPress(window, e.X, e.Y);
      platform.UserRelease(window, e.X, e.Y);
      break;
  }
}

void RunCopy(Desk& desk, int copy, const Scenario& scenario, std::ostream& out);

// A second copy is a second process: forked, it has its own memory (and so its own program
// state) and sees the kernel objects as they are. It runs to its end while the first waits,
// and its lines join the trace at the instant it started.
void StartSecondCopy(Desk& desk, const Scenario& scenario, std::ostream& out) {
  out.flush();
  const ChildResult child = RunInChild([&] {
    std::ostringstream lines;
    Scenario alone = scenario;
    alone.Actions.clear();
    RunCopy(desk, 2, alone, lines);
    return lines.str();
  });
  if (!child.Error.empty()) throw std::runtime_error("second copy: " + child.Error);
  out << child.Output;
}

void Schedule(SimPlatform& platform, Desk& desk, const Scenario& scenario, std::ostream& out) {
  for (const TimedAction& action : scenario.Actions) {
    platform.At(action.At, [&platform, &desk, &scenario, &out, what = action.What] {
      if (const auto* mouse = std::get_if<MouseEvent>(&what)) Mouse(platform, *mouse);
      if (const auto* key = std::get_if<KeyEvent>(&what)) platform.UserKey(key->Key);
      if (std::holds_alternative<SecondCopy>(what)) StartSecondCopy(desk, scenario, out);
      if (const auto* jump = std::get_if<JumpClock>(&what)) desk.JumpClock(jump->By);
      if (const auto* change = std::get_if<MonitorChange>(&what)) {
        if (change->Rect) {
          desk.SetMonitor(change->Index, *change->Rect);
          if (change->Dpi) platform.ScaleMonitor(change->Index, *change->Dpi);
        } else {
          desk.RemoveMonitor(change->Index);
        }
      }
    });
  }
}

void RunCopy(Desk& desk, int copy, const Scenario& scenario, std::ostream& out) {
  SimPlatform platform(desk, copy);
  Trace trace(out, platform);
  trace.Monitors();
  platform.At(scenario.Run, [&] {
    trace.EndOfRun();
    platform.Stop();
  });
  Schedule(platform, desk, scenario, out);
  const int code = forms::RunProgram(platform, Velumo, &trace);
  trace.Exit(code);
}

}  // namespace

void Replay(const Scenario& scenario, std::ostream& out) {
  Desk desk(scenario.Monitors, scenario.Start);
  for (std::size_t i = 0; i < scenario.MonitorDpis.size(); ++i) desk.SetMonitorDpi(i, scenario.MonitorDpis[i]);
  RunCopy(desk, 1, scenario, out);
}

}  // namespace velumo_sim
