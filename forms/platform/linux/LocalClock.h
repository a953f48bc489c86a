// The local date and time as the system has it, at little cost per tick: the C library reads
// the zone once, so the files that name it (/etc/localtime, and the folder it is in, for a
// new link) are watched and the zone is read again when they change, as Windows' local time
// follows a new zone at once; and the broken-down time is worked out once a minute, a zone's
// offset changing only at a whole minute: within one, the seconds are counted on.
#pragma once

#include <forms/Platform.h>

#include <ctime>
#include <optional>

namespace forms {

class LocalClock {
 public:
  LocalClock();
  ~LocalClock();
  LocalClock(const LocalClock&) = delete;
  LocalClock& operator=(const LocalClock&) = delete;

  // Readable when the zone may have changed; -1 when the files cannot be watched.
  int ChangeFd() const { return notify_; }
  void ZoneMayHaveChanged();
  LocalTime Now();

 private:
  void WatchZoneFile();

  int notify_ = -1;
  int fileWatch_ = -1;
  std::optional<std::time_t> minute_;  // the first second of the minute `local_` shows
  std::tm local_{};
};

}  // namespace forms
