#include "LocalClock.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace forms {

namespace {
constexpr char kZoneFolder[] = "/etc";
constexpr char kZoneName[] = "localtime";
constexpr char kZoneFile[] = "/etc/localtime";
}  // namespace

LocalClock::LocalClock() : notify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (notify_ < 0) return;
  inotify_add_watch(notify_, kZoneFolder, IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR);
  WatchZoneFile();
}

LocalClock::~LocalClock() {
  if (notify_ >= 0) close(notify_);
}

// The file itself, through the link: rewritten in place, or replaced under the link.
void LocalClock::WatchZoneFile() {
  const int watch =
      inotify_add_watch(notify_, kZoneFile, IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF);
  // Watching the same file again gives the same number, and removing that would end the watch just
  // renewed.
  if (fileWatch_ >= 0 && watch != fileWatch_) inotify_rm_watch(notify_, fileWatch_);
  fileWatch_ = watch;
}

void LocalClock::ZoneMayHaveChanged() {
  alignas(inotify_event) char events[4096];
  bool changed = false;
  for (ssize_t length; (length = read(notify_, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      changed = changed || event->wd == fileWatch_ || (event->len > 0 && std::strcmp(event->name, kZoneName) == 0);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (!changed) return;
  tzset();  // looks again at the zone file: read anew when it is another or has changed
  minute_.reset();
  WatchZoneFile();
}

LocalTime LocalClock::Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  if (!minute_ || t.tv_sec < *minute_ || t.tv_sec >= *minute_ + 60) {
    localtime_r(&t.tv_sec, &local_);
    minute_ = t.tv_sec - local_.tm_sec;
  }
  const std::tm& l = local_;
  const int second = static_cast<int>(t.tv_sec - *minute_);
  return {l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, std::min(second, 59),
          static_cast<int>(t.tv_nsec / 1'000'000)};
}

}  // namespace forms
