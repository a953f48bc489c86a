// The time and date texts: their format, the weekday names, the year, the labels sizing to
// them, Form2 showing the same, and the texts following the wall clock.
#include <forms/Forms.h>
#include <gtest/gtest.h>

#include "ProgramChecks.h"
#include "SimRun.h"
#include "Trace.h"
#include "Unit1.h"
#include "Unit2.h"

using namespace velumo_test;

namespace {

TEST(program, TwoDigitsPadsASingleDigitAndCutsNothing) {
  const std::vector<std::pair<forms::WORD, std::string>> cases = {{0, "00"},    {7, "07"},    {9, "09"},
                                                                  {10, "10"},   {59, "59"},   {99, "99"},
                                                                  {100, "100"}, {999, "999"}, {65535, "65535"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(TwoDigits(value), text) << value;
}

struct ClockCase {
  const char* Name;
  int Year, Month, Day, Hour, Minute, Second, Millisecond;
  std::string Time;
  std::string Date;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.Name; }

class ClockText : public testing::TestWithParam<ClockCase> {};

// The first clock tick (at 109.375) writes the texts; each label takes its text's width and
// the line height, and Form2's labels show exactly what Form1's do.
TEST_P(ClockText, ShowsTheMomentOnBothWindows) {
  const ClockCase& c = GetParam();
  SimRun run({{0, 0, 1024, 768}, {1024, 0, 1280, 1024}},
             forms::EncodeDateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Millisecond));
  bool checked = false;
  run.At(200, [&] {
    checked = true;
    EXPECT_EQ(Form1->Label1->Caption(), c.Time);
    EXPECT_EQ(Form1->Label2->Caption(), c.Date);
    EXPECT_EQ(Form1->Label1->Width(), ClockTextWidth(c.Time));
    EXPECT_EQ(Form1->Label2->Width(), ClockTextWidth(c.Date));
    EXPECT_EQ(Form1->Label1->Height(), 160);
    EXPECT_EQ(Form1->Label2->Height(), 160);
    EXPECT_EQ(Form2->Label3->Caption(), c.Time);
    EXPECT_EQ(Form2->Label4->Caption(), c.Date);
    EXPECT_EQ(Form2->Label3->Width(), ClockTextWidth(c.Time));
    EXPECT_EQ(Form2->Label4->Width(), ClockTextWidth(c.Date));
  });
  EXPECT_EQ(run.Run(300), std::nullopt);
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(
    program, ClockText,
    testing::Values(ClockCase{"Monday", 2009, 1, 5, 9, 3, 7, 0, "09:03:07", "Mo 05.01.09"},
                    ClockCase{"Sunday", 2009, 1, 4, 12, 0, 0, 0, "12:00:00", "So 04.01.09"},
                    ClockCase{"Tuesday", 2009, 1, 6, 13, 45, 30, 0, "13:45:30", "Di 06.01.09"},
                    ClockCase{"Wednesday", 2009, 1, 7, 1, 2, 3, 0, "01:02:03", "Mi 07.01.09"},
                    ClockCase{"Thursday", 2009, 1, 8, 10, 20, 30, 0, "10:20:30", "Do 08.01.09"},
                    ClockCase{"Friday", 2009, 1, 9, 19, 59, 9, 0, "19:59:09", "Fr 09.01.09"},
                    ClockCase{"Saturday", 2009, 1, 10, 20, 10, 1, 0, "20:10:01", "Sa 10.01.09"},
                    ClockCase{"LastSecondOf2023", 2023, 12, 31, 23, 59, 59, 0, "23:59:59", "So 31.12.23"},
                    ClockCase{"Midnight", 2024, 1, 1, 0, 0, 0, 0, "00:00:00", "Mo 01.01.24"},
                    // 50 ms before midnight: the first tick already reads the new day.
                    ClockCase{"FirstTickAfterMidnight", 2023, 12, 31, 23, 59, 59, 950, "00:00:00", "Mo 01.01.24"},
                    ClockCase{"Year2000", 2000, 1, 1, 6, 30, 0, 0, "06:30:00", "Sa 01.01.00"},
                    ClockCase{"Year2099", 2099, 12, 31, 18, 0, 0, 0, "18:00:00", "Do 31.12.99"},
                    ClockCase{"Year2100", 2100, 3, 1, 8, 0, 0, 0, "08:00:00", "Mo 01.03.100"},
                    ClockCase{"Year1999", 1999, 12, 31, 23, 0, 0, 0, "23:00:00", "Fr 31.12.99"},
                    ClockCase{"Year1950", 1950, 6, 15, 7, 5, 0, 0, "07:05:00", "Do 15.06.50"},
                    ClockCase{"Year1900", 1900, 1, 1, 0, 0, 1, 0, "00:00:01", "Mo 01.01.00"}),
    ByName());

// The texts follow the wall clock tick by tick: the tick at 984.375 still reads the old year,
// the next one, at 1093.75, the new one, on both windows.
TEST(program, ClockTextTicksOverIntoTheNextSecondAndYear) {
  SimRun run({{0, 0, 1024, 768}, {1024, 0, 1024, 768}}, forms::EncodeDateTime(2023, 12, 31, 23, 59, 59, 0));
  std::vector<std::string> seen;
  for (const double at : {1090.0, 1094.0}) {
    run.At(at, [&] {
      seen.push_back(Form1->Label1->Caption() + " " + Form1->Label2->Caption());
      EXPECT_EQ(Form2->Label3->Caption(), Form1->Label1->Caption());
      EXPECT_EQ(Form2->Label4->Caption(), Form1->Label2->Caption());
    });
  }
  EXPECT_EQ(run.Run(1100), std::nullopt);
  EXPECT_EQ(seen, (std::vector<std::string>{"23:59:59 So 31.12.23", "00:00:00 Mo 01.01.24"}));
}

struct JumpCase {
  const char* Name;
  const char* Seconds;
  std::string Time;
  std::string Date;
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.Name; }

class ClockJump : public testing::TestWithParam<JumpCase> {};

// A jump of the wall clock (set by hand, or a change of time zone) shows on the very next
// clock tick, in either direction.
TEST_P(ClockJump, ShowsOnTheNextTick) {
  const JumpCase& c = GetParam();
  const auto lines = RunTrace({"--at", std::string("1000:jump-clock ") + c.Seconds, "--run", "1200"});
  const auto label1 = Where(lines, [](const TraceLine& l) { return l.Is("label", "label", "Label1") && l.T > 1000; });
  ASSERT_FALSE(label1.empty());
  EXPECT_EQ(label1.front().T, 1093.75);
  EXPECT_EQ(label1.front().Get("caption"), c.Time);
  std::string date;
  for (const TraceLine& line : Select(lines, "label", "label", "Label2")) {
    if (line.T <= 1093.75) date = line.Get("caption");
  }
  EXPECT_EQ(date, c.Date);
}

// A jump of exactly a day between two ticks of one second changes the date text alone: the
// texts are made anew for another day's second too.
TEST(program, ClockJumpOfADayWithinASecondShowsTheNewDate) {
  const auto lines = RunTrace({"--at", "1150:jump-clock 86400", "--run", "1300"});
  const auto label2 = Where(lines, [](const TraceLine& l) { return l.Is("label", "label", "Label2") && l.T > 1150; });
  ASSERT_FALSE(label2.empty());
  EXPECT_EQ(label2.front().T, 1203.125);
  EXPECT_EQ(label2.front().Get("caption"), "Di 06.01.09");
}

INSTANTIATE_TEST_SUITE_P(program, ClockJump,
                         testing::Values(JumpCase{"AnHourForward", "3600", "10:03:08", "Mo 05.01.09"},
                                         JumpCase{"ADayAndAnHourBack", "-90000", "08:03:08", "So 04.01.09"},
                                         JumpCase{"AYearForward", "31536000", "09:03:08", "Di 05.01.10"}),
                         ByName());

}  // namespace
