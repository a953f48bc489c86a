// Local date and time.
#pragma once

#include <forms/Types.h>

#include <cstdint>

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

}  // namespace forms
