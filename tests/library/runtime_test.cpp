// The run-time library: the pseudo-random generator, local time and its split, and the
// errors of the design reader.
#include <gtest/gtest.h>

#include <forms/Forms.h>
#include <forms/Program.h>
#include <forms/SysUtils.h>
#include <forms/System.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "LibHarness.h"

namespace {

using namespace forms;

// The generator worked out by hand: state := state * 134775813 + 1 (mod 2^32).
struct Generator {
  std::uint64_t State = 0;
  // The largest state times 134775813 stays below 2^60, so the 64-bit product cannot overflow
  // before the remainder is taken.
  std::uint64_t Next() { return State = (State * 134775813u + 1u) % 4294967296u; }
};

// Checks Random against five draws worked out by hand, then against Generator over 650 more. The
// fixed numbers would still catch a mistake that both formulas shared.
TEST(Random, DrawsFollowTheLinearCongruentialStateFromZero) {
  RandSeed = 0;
  // The first states are 1, 134775814, 3698175007, 870078620, 1172187917.
  EXPECT_EQ(Random(100), 0);
  // A draw is state * range / 2^32 rounded down: 134775814 * 100 / 4294967296 is about 3.14, which
  // gives 3.
  EXPECT_EQ(Random(100), 3);
  EXPECT_EQ(Random(100), 86);
  EXPECT_EQ(RandSeed, 3698175007u);
  EXPECT_EQ(Random(100), 20);
  EXPECT_EQ(Random(100), 27);

  RandSeed = 0;
  Generator g;
  // Ranges 0 and 1 can only give 0, while 2147483647 is the largest int; its product with a 32-bit
  // state still fits in 64 bits.
  const std::vector<int> ranges = {100, 0, 1, 7, 1000, 2147483647, 0, 640, 480, 1, 2, 3};
  for (int round = 0; round < 50; ++round) {
    for (int range : ranges) {
      SCOPED_TRACE("range " + std::to_string(range));
      // Generator has to step exactly once per call to Random, or the two sequences drift apart
      // and the comparisons that follow fail.
      const std::uint64_t state = g.Next();
      EXPECT_EQ(Random(range), static_cast<int>((state * static_cast<std::uint64_t>(range)) >> 32));
      EXPECT_EQ(RandSeed, state);  // every draw moves the state, a range of 0 included
    }
    // Without a range the draw is state / 2^32, and it also takes one step. A double holds a
    // 32-bit state exactly and the divisor is a power of two, so exact equality is a fair check;
    // the largest state, 4294967295, still gives less than 1.
    const double real = Random();
    EXPECT_EQ(real, static_cast<double>(g.Next()) / 4294967296.0);
    EXPECT_GE(real, 0.0);
    EXPECT_LT(real, 1.0);
  }
}

TEST(Random, EveryProgramStartsFromStateZero) {
  RandSeed = 12345;
  // Both variables start at values the checks below reject, so the test also fails if the body
  // does not run.
  std::uint32_t seedAtStart = 1;
  int firstDraw = -1;
  libtest::Process p;
  p.Run([&] {
    seedAtStart = RandSeed;
    firstDraw = Random(1000);
  });
  EXPECT_EQ(seedAtStart, 0u);
  EXPECT_EQ(firstDraw, 0);  // state 1: 1 * 1000 / 2^32
}

TEST(LocalTime, EncodeAndDecodeRoundTripWithTheDayOfWeek) {
  struct Case {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
    std::int64_t DaysSince18991230;
    int DayOfWeek;  // 1 = Sunday
  };
  // Neither 1900 nor 2100 has a 29 February. So 1 March 1900 is day 61: 1 January is day 2, plus
  // 31 and 28 days.
  const std::vector<Case> cases = {
      {2009, 1, 5, 9, 3, 7, 0, 39818, 2},          // a Monday
      {2023, 12, 31, 23, 59, 59, 999, 45291, 1},   // a Sunday, the last millisecond of the year
      {2024, 2, 29, 12, 0, 0, 0, 45351, 5},        // leap day
      {1999, 12, 31, 0, 0, 0, 0, 36525, 6},        // midnight
      {2000, 1, 1, 0, 0, 0, 0, 36526, 7},
      {2100, 3, 1, 0, 0, 0, 1, 73110, 2},          // 2100 is no leap year
      {1900, 3, 1, 6, 30, 15, 250, 61, 5},
      {1899, 12, 30, 0, 0, 0, 0, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Year) + "-" + std::to_string(c.Month) + "-" + std::to_string(c.Day));
    const TDateTime t = EncodeDateTime(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Millisecond);
    // The value counts milliseconds from midnight of day 0. For the first case that is 39818 *
    // 86400000 + 32587 * 1000 = 3440307787000.
    EXPECT_EQ(t.Milliseconds,
              c.DaysSince18991230 * 86'400'000 + ((c.Hour * 60 + c.Minute) * 60 + c.Second) * 1000 + c.Millisecond);
    WORD y, mo, d, h, mi, s, ms;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, ms}),
              std::vector<int>({c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second, c.Millisecond}));
    // Day 0 is a Saturday, so the weekday is (days + 6) % 7 + 1; for day 39818 that is 39824 % 7 +
    // 1 = 2.
    EXPECT_EQ(DayOfWeek(t), c.DayOfWeek);
  }
  // One millisecond after the last of 2023 is midnight of a Monday.
  const TDateTime next{EncodeDateTime(2023, 12, 31, 23, 59, 59, 999).Milliseconds + 1};
  WORD y, mo, d, h, mi, s, ms;
  DecodeDate(next, y, mo, d);
  DecodeTime(next, h, mi, s, ms);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, ms}), std::vector<int>({2024, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(DayOfWeek(next), 2);
}

TEST(DesignReader, ErrorsNameTheDesignAndTheLine) {
  struct Case {
    const char* Name;
    std::string Design;
    int Line;
    std::string Mentions;
  };
  const std::string head = "object Form1: TTestForm\n";
  const std::vector<Case> cases = {
      {"no '='", head + "  Left = 1\n  Top 2\nend\n", 3, "Name = Value"},
      {"no end", head + "  Left = 1\n", 2, "end"},
      {"unterminated string", head + "  Caption = 'abc\nend\n", 2, "unterminated"},
      {"text after the end", head + "end\nend\n", 3, "after the end"},
      {"form of another class", "object Form1: TForm1\nend\n", 1, "TForm1"},
      {"unknown form property", head + "  Colour = clBlack\nend\n", 2, "Colour"},
      {"unknown label property", head + "  object Label1: TLabel\n    Left = 1\n    WordWrap = True\n  end\nend\n", 4,
       "WordWrap"},
      {"bad value", head + "  Visible = Maybe\nend\n", 2, "Visible"},
      {"string for a number", head + "  Left = 'ten'\nend\n", 2, "Left"},
      {"unknown handler", head + "  OnClick = FormClick\nend\n", 2, "FormClick"},
      {"handler of the wrong type", head + "  OnClick = FormKeyDown\nend\n", 2, "FormKeyDown"},
      {"timer handler of the wrong type",
       head + "  object Timer1: TTimer\n    Interval = 5\n    OnTimer = MouseMoved\n  end\nend\n", 4, "MouseMoved"},
      {"unknown component class", head + "  Left = 1\n  object Button1: TButton\n  end\nend\n", 3, "TButton"},
      {"no such field", head + "\n  object Label9: TLabel\n  end\nend\n", 3, "Label9"},
      {"a field of another kind", head + "  object Timer1: TLabel\n  end\nend\n", 2, "Timer1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string message;
    libtest::TTestForm* form = nullptr;
    libtest::Process p;
    // The exception is caught inside the body, so the program still ends with code 0. If the
    // reader accepted the design, message would stay empty and the searches below would fail.
    const int code = p.Run([&] {
      try {
        libtest::CreateTestForm(form, c.Design);
      } catch (const std::runtime_error& e) {
        message = e.what();
      }
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(message.find("TTestForm design"), std::string::npos) << message;
    EXPECT_NE(message.find("line " + std::to_string(c.Line) + ":"), std::string::npos) << message;
    EXPECT_NE(message.find(c.Mentions), std::string::npos) << message;
  }
}

}  // namespace
