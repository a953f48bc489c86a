/*
 * Date, time and file name helpers. A TDateTime is a count of milliseconds from kEpoch; encoding
 * builds it from calendar fields, and decoding first splits it into a whole day and the
 * milliseconds within that day.
 */
#include <forms/SysUtils.h>

#include <chrono>

#include "Runtime.h"

namespace forms {

namespace {
using namespace std::chrono;

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

// Days and times before the epoch count down from it: the day is rounded towards the past.
days DayNumber(TDateTime value) { return floor<days>(milliseconds{value.Milliseconds}); }
// Never negative, because the day is floored: -1 ms is day -1 with 86'399'999 ms gone.
std::int64_t MsOfDay(TDateTime value) { return value.Milliseconds - milliseconds{DayNumber(value)}.count(); }
}  // namespace

TDateTime EncodeDateTime(int y, int m, int d, int hour, int minute, int second, int millisecond) {
  const sys_days date{year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}};
  // 1 January 1900 at 06:00 is 2 days and 21'600'000 ms, so 194'400'000.
  return {(date - kEpoch).count() * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond};
}

TDateTime Now() {
  const LocalTime t = Native().Now();
  return EncodeDateTime(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond);
}

void DecodeTime(TDateTime value, WORD& Hour, WORD& Min, WORD& Sec, WORD& MSec) {
  const std::int64_t ms = MsOfDay(value);
  Hour = static_cast<WORD>(ms / 3'600'000);
  Min = static_cast<WORD>(ms / 60'000 % 60);
  Sec = static_cast<WORD>(ms / 1000 % 60);
  MSec = static_cast<WORD>(ms % 1000);
}

void DecodeDate(TDateTime value, WORD& Year, WORD& Month, WORD& Day) {
  const year_month_day date{kEpoch + DayNumber(value)};
  Year = static_cast<WORD>(static_cast<int>(date.year()));
  Month = static_cast<WORD>(static_cast<unsigned>(date.month()));
  Day = static_cast<WORD>(static_cast<unsigned>(date.day()));
}

// Sunday is 1 and Saturday 7, as c_encoding counts from Sunday as 0; the epoch day itself gives 7.
WORD DayOfWeek(TDateTime value) { return static_cast<WORD>(weekday{kEpoch + DayNumber(value)}.c_encoding() + 1); }

std::string ExtractFileName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const auto slash = path.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = path.rfind('.');
  // A dot counts as an extension when it comes after the name's first character: "a.b/c" and
  // ".cfg" keep their whole text and get the extension appended.
  std::string changed(dot != std::string_view::npos && dot > nameStart ? path.substr(0, dot) : path);
  return changed.append(extension);
}

}  // namespace forms
