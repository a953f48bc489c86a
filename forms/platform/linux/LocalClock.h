// The local date and time as the system has it, at little cost per tick: the C library reads
// the zone once, so the files that name it (/etc/localtime, and the folder it is in, for a
// new link) are watched and the zone is read again when they change, as Windows' local time
// follows a new zone at once; and the broken-down time is worked out once a second.
#pragma once

#include <forms/Platform.h>

#include <ctime>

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
  std::time_t second_ = -1;  // the second `local_` shows
  std::tm local_{};
};

}  // namespace forms
