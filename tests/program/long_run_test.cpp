// A month on the desk in virtual time, every timer firing as it would: the heap
// stays flat, the texts stay right across a leap day, a month end and a year
// end, and the clock keeps moving every five minutes. The span is
// VELUMO_LONG_RUN_DAYS days (30 unless set).
#include <forms/Forms.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// From AddressSanitizer's run-time; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "SimRun.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

// Bytes in use on the heap, as the allocator counts them.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace

namespace {

using namespace forms;
using velumo_test::SimRun;

constexpr double kDay = 86'400'000;
constexpr double kHour = 3'600'000;

int Days() {
  const char* days = std::getenv("VELUMO_LONG_RUN_DAYS");
  return days ? std::atoi(days) : 30;
}

// The texts a clock must show at a wall-clock moment, worked out with the C
// library.
std::pair<std::string, std::string> Expected(TDateTime moment) {
  constexpr long long kUnixEpochInDays = 25569;  // 1970-01-01 counted from 1899-12-30
  const std::time_t seconds = moment.Milliseconds / 1000 - kUnixEpochInDays * 86400;
  std::tm t{};
  gmtime_r(&seconds, &t);
  static const char* const kDays[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  char time[16], date[16];
  std::strftime(time, sizeof time, "%H:%M:%S", &t);
  std::strftime(date, sizeof date, "%d.%m.%y", &t);
  return {time, std::string(kDays[t.tm_wday]) + " " + date};
}

// Runs check at first and every period after it until the end, one scheduled at
// a time, so the checks themselves hold the same memory all along.
void Every(SimRun& run, double at, double period, double end, std::function<void()> check) {
  run.At(at, [&run, at, period, end, check] {
    check();
    if (at + period < end) Every(run, at + period, period, end, check);
  });
}

void ExpectPlaced(const TLabel& time, const TLabel& date, const TRect& monitor) {
  for (const TLabel* l : {&time, &date}) {
    ASSERT_GE(l->Top(), 10);
    ASSERT_LE(l->Top(), monitor.Height - l->Height() - 11);
    ASSERT_GE(l->Left(), 10);
    ASSERT_LE(l->Left(), std::max(10, monitor.Width - l->Width() - 11));
  }
  ASSERT_GE(std::abs(time.Top() - date.Top()), time.Height() + date.Height() / 2.0);
}

TEST(LongRun, AMonthOfClockStaysRightAndTheHeapFlat) {
  const int days = Days();
  // From a week before a leap day; two thirds in, the wall clock is set to just
  // before a new year, as a user or a time service might.
  const std::vector<TRect> monitors = {{0, 0, 1280, 1024}, {1280, 0, 1024, 768}};
  SimRun run(monitors, EncodeDateTime(2024, 2, 22, 23, 59, 30, 0));
  const double yearEnd = days * kDay * 2 / 3;
  run.At(yearEnd, [&] {
    run.Desk().JumpClock(
        (EncodeDateTime(2024, 12, 31, 23, 0, 0, 0).Milliseconds - run.Desk().WallClock().Milliseconds) * 1000);
  });

  std::size_t heapOnDayOne = 0;
  run.At(kDay, [&] { heapOnDayOne = HeapInUse(); });

  // Every hour and around each midnight: the texts on both windows match the
  // wall clock.
  int textChecks = 0;
  Every(run, kHour + 150, kHour / 4, days * kDay, [&] {
    // The clock shows the wall time of its last tick, at most a tick and a bit
    // ago.
    const auto now = Expected(run.Desk().WallClock());
    const auto before = Expected({run.Desk().WallClock().Milliseconds - 110});
    const std::string& shown = Form1->Label1->Caption();
    EXPECT_TRUE(shown == now.first || shown == before.first) << shown << " at " << now.first;
    const std::string& date = Form1->Label2->Caption();
    EXPECT_TRUE(date == now.second || date == before.second) << date << " at " << now.second;
    EXPECT_EQ(Form2->Label3->Caption(), shown);
    EXPECT_EQ(Form2->Label4->Caption(), date);
    EXPECT_EQ(Form1->Timer4->Interval(), 300000u);
    ++textChecks;
  });

  // Right after every relocation: both clocks inside their monitors and apart.
  int relocations = 0;
  Every(run, 765.625 + 300000 + 1, 300000, days * kDay, [&] {
    ExpectPlaced(*Form1->Label1, *Form1->Label2, monitors[0]);
    ExpectPlaced(*Form2->Label3, *Form2->Label4, monitors[1]);
    ++relocations;
  });

  std::size_t heapAtTheEnd = 0;
  run.At(days * kDay - 1, [&] { heapAtTheEnd = HeapInUse(); });
  EXPECT_EQ(run.Run(days * kDay), std::nullopt);

  EXPECT_EQ(relocations, static_cast<int>((days * kDay - 765.625 - 1) / 300000));
  EXPECT_GT(textChecks, days * 90);
  EXPECT_GT(heapOnDayOne, 0u);
  EXPECT_LE(heapAtTheEnd, heapOnDayOne) << "the heap grew from day 1 to day " << days;
}

}  // namespace
