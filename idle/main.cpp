// velumo-idle: waits for the session to be idle for the time given, then runs the clock; when
// the clock has ended, waits for the next idle spell. Not while something inhibits idleness or
// the session is locked (StayAway.h). One a session; it ends with its session's display or bus.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <ExecutablePath.h>
#include <FdWaiter.h>
#include <LinuxCommandLine.h>

#include "Clock.h"
#include "IdleTime.h"
#include "MutterIdle.h"
#include "SessionGuard.h"
#include "StayAway.h"
#include "WaylandIdle.h"
#include "X11Idle.h"

namespace {

constexpr const char* kUsage =
    "Usage: velumo-idle [--after TIME] [--help] [--version]\n"
    "Starts the clock, velumo, whenever the session has been idle for TIME: minutes (5), or\n"
    "seconds, minutes or hours with their unit (300s, 5m, 1h); 5 minutes if not given. Not while\n"
    "an application inhibits idleness (a video playing) or the session is locked.\n";

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The session's idle source: the Wayland compositor's, else GNOME's, else the X server's.
std::unique_ptr<IdleWatch> WatchIdle(int seconds, std::string& tried) {
  std::string problem;
  const auto note = [&] { tried += (tried.empty() ? "" : "; ") + problem; };
  if (Set("WAYLAND_DISPLAY")) {
    if (auto watch = WatchWaylandIdle(seconds, problem)) return watch;
    note();
  }
  if (auto watch = WatchMutterIdle(seconds, problem)) return watch;
  note();
  if (Set("DISPLAY")) {
    if (auto watch = WatchX11Idle(seconds, problem)) return watch;
  } else {
    problem = Set("WAYLAND_DISPLAY") ? "no X server's idle time: DISPLAY is not set"
                                     : "neither WAYLAND_DISPLAY nor DISPLAY is set";
  }
  note();
  return nullptr;
}

// The session, as its display names it, for the one-a-session rule.
std::string Session() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string display = Set("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : Set("DISPLAY") ? std::getenv("DISPLAY") : "";
  return std::string(runtime ? runtime : "") + "/" + display;
}

// The clock beside velumo-idle, as the package and the build tree have them.
std::string ClockPath() {
  const std::string self = forms::RunningExecutable();
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? "velumo" : self.substr(0, slash + 1) + "velumo";
}

}  // namespace

int main(int argc, char** argv) {
  const LinuxCommandLine line = ReadLinuxCommandLine({argv + 1, argv + argc}, {"after"});
  if (const auto code = AnswerLinuxCommandLine(line, "velumo-idle", VELUMO_VERSION, kUsage)) return *code;
  int seconds = kDefaultIdleSeconds;
  if (const auto after = line.Values.find("after"); after != line.Values.end()) {
    const auto read = ReadIdleTime(after->second);
    if (const auto* error = std::get_if<std::string>(&read)) {
      std::fprintf(stderr, "velumo-idle: --after: %s\n", error->c_str());
      return 2;
    }
    seconds = std::get<int>(read);
  }

  const SessionGuard guard(Session());
  if (!guard.Held()) {
    std::fprintf(stderr, "velumo-idle: another velumo-idle watches this session already\n");
    return 1;
  }
  std::string tried;
  const std::unique_ptr<IdleWatch> idle = WatchIdle(seconds, tried);
  if (!idle) {
    std::fprintf(stderr, "velumo-idle: no way to tell when the session is idle: %s\n", tried.c_str());
    return 1;
  }
  std::fprintf(stderr, "velumo-idle: the clock after %d s idle, as %s tells\n", seconds, idle->Name());

  StayAway stay;
  Clock clock(ClockPath());
  forms::FdWaiter waiter;
  for (;;) {
    // Read whether or not the wait said so: a question asked of the bus may have brought other
    // messages with its answer, which sd-bus keeps for later.
    if (!idle->Read() || !stay.Read()) return 0;
    if (stay.TakeReleased()) idle->Restart();
    if (idle->Take() == IdleWatch::Change::Idle && !clock.Running()) {
      if (const std::string why = idle->Inhibited().empty() ? stay.Why() : idle->Inhibited(); !why.empty()) {
        // This spell is let pass: the next full one counts, from now.
        std::fprintf(stderr, "velumo-idle: idle, but the clock stays away: %s\n", why.c_str());
        idle->Restart();
      } else if (std::string problem; !clock.Start(problem)) {
        std::fprintf(stderr, "velumo-idle: %s\n", problem.c_str());
      }
      continue;
    }
    if (!idle->Flush() || !stay.Flush()) return 0;
    waiter.Watch(idle->Fd(), POLLIN);
    waiter.Watch(stay.Fd(), POLLIN);
    waiter.Watch(clock.Fd(), POLLIN);
    waiter.Wait(-1);
    if (clock.Fd() >= 0 && waiter.Ready(clock.Fd())) {
      waiter.Forget(clock.Fd());
      if (const auto how = clock.Reap()) std::fprintf(stderr, "velumo-idle: %s\n", how->c_str());
    }
  }
}
