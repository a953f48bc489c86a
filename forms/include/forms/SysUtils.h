// Local date and time; file names.
#pragma once

#include <forms/Types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace forms {

// A local date and time, counted in milliseconds from 1899-12-30 00:00.
struct TDateTime {
  std::int64_t Milliseconds = 0;
};

TDateTime Now();
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
void DecodeTime(TDateTime value, WORD& Hour, WORD& Min, WORD& Sec, WORD& MSec);
void DecodeDate(TDateTime value, WORD& Year, WORD& Month, WORD& Day);
// 1 for Sunday to 7 for Saturday.
WORD DayOfWeek(TDateTime value);

// The name of a file without its folder ('/' and '\\' both end one).
std::string ExtractFileName(std::string_view path);
// The name with its extension (from the last '.' of the name on) replaced by `extension`,
// which may be empty; a name that starts with its only dot has none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

}  // namespace forms
