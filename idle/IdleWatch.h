// What tells velumo-idle that the session has been idle for the time set, and that it is
// active again: the desk's own idle source, read from one descriptor, event by event.
#pragma once

#include <optional>
#include <string>

class IdleWatch {
 public:
  enum class Change { Idle, Active };

  virtual ~IdleWatch() = default;
  // What the source is, for messages ("ext-idle-notify-v1 on wayland-1").
  virtual const char* Name() const = 0;
  // The descriptor to wait on for input.
  virtual int Fd() const = 0;
  // Reads what the source sent, the latest change first; false when the session is gone (its
  // display or bus).
  virtual bool Read() = 0;
  // The change read since the last call, if any.
  virtual std::optional<Change> Take() = 0;
  // Counts the idle time anew from now: an idle spell let pass (a video playing, a lock) is not
  // to bring the clock when it ends, but the next full one.
  virtual void Restart() = 0;
  // Sends what was asked; false when the session is gone.
  virtual bool Flush() = 0;
  // What the source itself knows to inhibit idleness now, in a few words; empty for nothing.
  virtual std::string Inhibited() { return {}; }
};
