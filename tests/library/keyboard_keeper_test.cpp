// When the Wayland backend takes the keyboard back from another program's surface, and when
// its window gives way instead: a burst of attempts at most, one give-way at most, and never
// over a move between our own surfaces or while our box has the keyboard.
#include <KeyboardKeeper.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace forms;

namespace {

using Micros = KeyboardKeeper::Micros;
// Times are in microseconds; this is one millisecond of them.
constexpr Micros kMs = 1000;
// Real windows have ids other than 0, since 0 stands for "no window" in both Look and Step.
constexpr WindowId kClock = 1, kSecond = 2;

// One look at where the keyboard is, and what the keeper should answer.
struct Look {
  // The defaults describe a quiet look: nothing expected, no box, and a surface that can ask. The
  // cases fill the fields by position, so a new field belongs at the end.
  Micros At;
  KeyboardKeeper::Place Place;  // {} : another program's surface, or none
  WindowId TakeBack = 0;
  WindowId GiveWay = 0;
  bool BoxUp = false;
  bool CanAsk = true;
  WindowId ForgetFirst = 0;
};

// The box is marked by the flag and has no window id, which tells it apart from kAway, where
// neither is set.
const KeyboardKeeper::Place kOnClock{kClock, false}, kOnSecond{kSecond, false}, kOnBox{0, true}, kAway{};

// Turns both answers into text, so a failed comparison shows which window was to do what.
std::string Describe(const KeyboardKeeper::Step& s) {
  return "take back " + std::to_string(s.TakeBack) + ", give way " + std::to_string(s.GiveWay);
}

}  // namespace

TEST(KeyboardKeeper, TakesTheKeyboardBackInABurstThenGivesWayOnce) {
  const Micros wait = KeyboardKeeper::kWait, span = KeyboardKeeper::kSpan;
  struct Case {
    const char* Name;
    std::vector<Look> Looks;
  };
  // In the unanswered case each wait runs from the look that asked, not from the end of the wait
  // before. The third request comes at 2 * wait + 100 ms, so a look 1 us before 3 * wait + 100 ms
  // is still quiet and the next gives way. In the case of losses a span apart, old requests must
  // stop counting, or the one at 3 * span would be a fourth and give way.
  const Case cases[] = {
      {"a move between our windows is no loss", {{0, kOnClock}, {10 * kMs, kOnSecond}, {20 * kMs, kOnClock}}},
      {"no window of ours ever had it", {{0, kAway}, {2 * span, kAway}}},
      {"taken back, and back before the wait ends",
       {{0, kOnClock}, {5 * kMs, kAway, kClock}, {6 * kMs, kAway}, {8 * kMs, kOnClock}, {wait + kMs, kOnClock}}},
      {"asked for again by the window that had it last", {{0, kOnClock}, {kMs, kOnSecond}, {2 * kMs, kAway, kSecond}}},
      {"unanswered three times, each look late: gives way once the last wait ends, and once only",
       {{0, kOnClock},
        {0, kAway, kClock},
        {wait - 1, kAway},
        {wait + 50 * kMs, kAway, kClock},
        {2 * wait + 100 * kMs, kAway, kClock},
        {3 * wait + 100 * kMs - 1, kAway},
        {3 * wait + 150 * kMs, kAway, 0, kClock},
        {3 * wait + span, kAway},
        {3 * wait + span, kOnClock},
        {3 * wait + 2 * span, kAway}}},
      {"a duel: a fourth loss within the span gives way",
       {{0, kOnClock},
        {0, kAway, kClock},
        {10 * kMs, kOnClock},
        {100 * kMs, kAway, kClock},
        {110 * kMs, kOnClock},
        {200 * kMs, kAway, kClock},
        {210 * kMs, kOnClock},
        {span - kMs, kAway, 0, kClock}}},
      {"losses a span apart are each taken back",
       {{0, kOnClock},
        {0, kAway, kClock},
        {10 * kMs, kOnClock},
        {span, kAway, kClock},
        {span + 10 * kMs, kOnClock},
        {2 * span, kAway, kClock},
        {2 * span + 10 * kMs, kOnClock},
        {3 * span, kAway, kClock}}},
      {"a surface with no way back gives way at once",
       {{0, kOnClock}, {kMs, kAway, 0, kClock, false, false}, {span, kAway, 0, 0, false, false}}},
      {"the box holding it is no loss", {{0, kOnClock}, {kMs, kOnBox, 0, 0, true}, {span, kOnBox, 0, 0, true}}},
      {"lost while the box is up: no asking past the box, the window gives way",
       {{0, kOnClock}, {kMs, kOnBox, 0, 0, true}, {2 * kMs, kAway, 0, kClock, true}}},
      {"lost with a window the program took down is no one else's doing",
       {{0, kOnClock}, {kMs, kAway, 0, 0, false, true, kClock}, {span, kAway}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The keeper remembers requests and whether it has given way, so no case may inherit
    // another's.
    KeyboardKeeper keeper;
    for (const Look& look : c.Looks) {
      // The window is forgotten before the look that finds the keyboard gone. In the other order
      // the keeper would take that look for a loss to another program.
      if (look.ForgetFirst) keeper.Forget(look.ForgetFirst);
      const KeyboardKeeper::Step step = keeper.Settle(look.Place, look.BoxUp, look.CanAsk, look.At);
      EXPECT_EQ(Describe(step), Describe({look.TakeBack, look.GiveWay})) << "at " << look.At << " us";
    }
  }
}

// Due is the time at which the loop must look again even if nothing else happens. It is set while
// a request is unanswered and empty otherwise, so the loop can sleep: asked at 40 ms, it is due at
// 40 ms plus kWait.
TEST(KeyboardKeeper, WakesTheLoopOnlyWhileWaitingForTheKeyboard) {
  KeyboardKeeper keeper;
  keeper.Settle(kOnClock, false, true, 0);
  EXPECT_EQ(keeper.Due(), std::nullopt);
  keeper.Settle(kAway, false, true, 40 * kMs);
  EXPECT_EQ(keeper.Due(), 40 * kMs + KeyboardKeeper::kWait);
  keeper.Settle(kOnClock, false, true, 50 * kMs);
  EXPECT_EQ(keeper.Due(), std::nullopt) << "back: nothing to wait for";
  // The condition itself makes the look, and the loop ends with the first one that names a window
  // to give way. The body therefore sees just the looks after which the keeper is still waiting.
  for (Micros at = 60 * kMs; keeper.Settle(kAway, false, true, at).GiveWay == 0; at += KeyboardKeeper::kWait) {
    ASSERT_NE(keeper.Due(), std::nullopt) << "an attempt waits for its answer";
  }
  EXPECT_EQ(keeper.Due(), std::nullopt) << "given way: nothing more to do";
}
