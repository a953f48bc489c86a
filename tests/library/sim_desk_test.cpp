// The simulated desk itself: keys by name, the wall clock, monitors and the kernel objects
// that several simulated processes share.
#include <gtest/gtest.h>

#include <forms/Forms.h>
#include <forms/Kernel.h>
#include <forms/Program.h>
#include <forms/SysUtils.h>

#include <SimDesk.h>
#include <SimKeyboard.h>
#include <SimPlatform.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LibHarness.h"

namespace {

using namespace forms;
using forms::sim::Desk;
using forms::sim::ParseKey;
using forms::sim::SimKey;
using forms::sim::SimPlatform;

TEST(SimKeyboard, NamesGiveTheKeyTheShiftStateAndTheTypedCharacter) {
  struct Case {
    const char* Name;
    WORD Key;
    TShiftState Shift;
    // Empty for a key that types nothing, which keeps that apart from a key that types a control
    // character.
    std::optional<char> Char;
  };
  // The virtual key of a letter is its capital whatever the shift state. Ctrl turns a letter into
  // its control code, so Ctrl+a types 1, while Alt suppresses the character even together with
  // Shift. A modifier pressed alone reports itself as held.
  const std::vector<Case> cases = {
      {"a", 'A', {}, 'a'},
      {"z", 'Z', {}, 'z'},
      {"Shift+a", 'A', ssShift, 'A'},
      {"Ctrl+a", 'A', ssCtrl, '\x01'},
      {"Alt+a", 'A', ssAlt, std::nullopt},
      {"Shift+Alt+a", 'A', ssShift | ssAlt, std::nullopt},
      {"7", '7', {}, '7'},
      {"Shift", VK_SHIFT, ssShift, std::nullopt},
      {"Ctrl", VK_CONTROL, ssCtrl, std::nullopt},
      {"Alt", VK_MENU, ssAlt, std::nullopt},
      {"Tab", VK_TAB, {}, '\t'},
      {"Shift+Tab", VK_TAB, ssShift, '\t'},
      {"Ctrl+Tab", VK_TAB, ssCtrl, std::nullopt},
      {"F1", VK_F1, {}, std::nullopt},
      {"F10", VK_F10, {}, std::nullopt},
      {"F12", 0x7B, {}, std::nullopt},
      {"Return", VK_RETURN, {}, '\r'},
      {"Space", VK_SPACE, {}, ' '},
      {"Escape", VK_ESCAPE, {}, '\x1b'},
      {"Left", VK_LEFT, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<SimKey> key = ParseKey(c.Name);
    // Stops the test at a name that does not parse, since the lines below dereference the result.
    ASSERT_TRUE(key);
    EXPECT_EQ(key->VirtualKey, c.Key);
    EXPECT_EQ(key->Shift.Bits(), c.Shift.Bits());
    EXPECT_EQ(key->Char, c.Char);
  }
  // These fall just outside the accepted names: function keys run from F1 to F12, a modifier needs
  // a known key after it, and two letters are not a key.
  for (const char* unknown : {"", "Foo", "F0", "F13", "ab", "Super+a", "Shift+", "Ctrl+Foo", "+"}) {
    EXPECT_EQ(ParseKey(unknown), std::nullopt) << '"' << unknown << '"';
  }
}

TEST(SimDesk, TheWallClockAdvancesWithVirtualTimeAndJumps) {
  // The clock starts 100 ms before the new year, so the reading at 150.7 ms falls 50 whole
  // milliseconds into 2024.
  libtest::Process p({{0, 0, 1024, 768}}, EncodeDateTime(2023, 12, 31, 23, 59, 59, 900));
  std::vector<TDateTime> seen;
  p.At(150.7, [&] { seen.push_back(Now()); });  // whole milliseconds only
  p.At(200, [&] {
    // The jump is in microseconds. At 200 ms the clock stands at 00:00:00.100 on 1 January, so an
    // hour back is 23:00:00.100 on 31 December. Virtual time is not moved, and the callback at
    // 1200 ms still comes 1000 ms later.
    p.Desk().JumpClock(-3'600'000'000);  // an hour back
    seen.push_back(Now());
  });
  p.At(1200, [&] { seen.push_back(Now()); });
  p.Run([] { Application->Run(); }, 1300);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Milliseconds, EncodeDateTime(2024, 1, 1, 0, 0, 0, 50).Milliseconds);
  EXPECT_EQ(seen[1].Milliseconds, EncodeDateTime(2023, 12, 31, 23, 0, 0, 100).Milliseconds);
  EXPECT_EQ(seen[2].Milliseconds, EncodeDateTime(2023, 12, 31, 23, 0, 1, 100).Milliseconds);
  // Virtual time has already passed 1200 ms here, and the desk refuses to go back.
  EXPECT_THROW(p.Desk().AdvanceTo(0), std::logic_error);
}

TEST(SimDesk, TheMonitorListIsTakenAtStartAndEachRectangleIsReadAfresh) {
  // Rectangles are left, top, width and height. The second monitor lies to the left of and above
  // the first, which gives it negative coordinates.
  libtest::Process p({{0, 0, 1024, 768}, {-1280, -200, 1280, 1024}, {2000, 0, 640, 480}});
  p.Desk().RemoveMonitor(2);  // gone before the program starts
  p.Run([&] {
    // A wrong count leaves the body here, before Monitors(1) is dereferenced.
    ASSERT_EQ(Screen->MonitorCount(), 2);
    EXPECT_EQ(Screen->Monitors(1)->BoundsRect(), (TRect{-1280, -200, 1280, 1024}));
    EXPECT_EQ(Screen->Monitors(2), nullptr);
    EXPECT_EQ(Screen->Monitors(-1), nullptr);
    // The reference is held across the change on purpose: the same TMonitor must report the new
    // rectangle without being fetched again.
    TMonitor& second = *Screen->Monitors(1);
    p.Desk().SetMonitor(1, {1024, 0, 800, 600});
    EXPECT_EQ(second.Left(), 1024);
    EXPECT_EQ(second.Width(), 800);
    p.Desk().SetMonitor(2, {0, 768, 1024, 768});  // comes back: the list stays as it was
    EXPECT_EQ(Screen->MonitorCount(), 2);
    p.Desk().RemoveMonitor(0);  // a vanished monitor keeps its last rectangle
    EXPECT_EQ(Screen->Monitors(0)->BoundsRect(), (TRect{0, 0, 1024, 768}));
  });
}

// Runs body as the main block of a program on the platform.
int RunBody(SimPlatform& platform, std::function<void()> body) {
  // The block handed to TProgram captures nothing, so it reaches the body through this static.
  // Only one body can be current at a time: a nested RunBody would replace the outer one and then
  // clear it.
  static std::function<void()> current;
  current = std::move(body);
  const int code = RunProgram(platform, TProgram{{}, [] { current(); }});
  current = nullptr;
  return code;
}

TEST(SimDesk, NamedObjectsAreSharedByProcessesAndReleasedWhenAProcessEnds) {
  Desk desk({{0, 0, 1024, 768}}, velumo_sim::DefaultStart());
  // Held in an optional so that reset can end this process while the desk and the second process
  // live on. The desk is declared first and so is destroyed after both platforms.
  std::optional<SimPlatform> first(std::in_place, desk, 1);
  SimPlatform second(desk, 2);
  RunBody(*first, [] {
    // The handle is dropped without being closed, because the checks after the run rely on it
    // still being open.
    EXPECT_NE(CreateMutexA(nullptr, TRUE, "Velumo"), 0u);
    EXPECT_EQ(GetLastError(), 0u);
  });
  EXPECT_EQ(first->OpenHandles(), 1u);  // the handle outlives the program: the process holds it
  EXPECT_EQ(desk.ObjectOwner("Velumo"), 1);  // its creator asked to own it
  RunBody(second, [&] {
    const THandle handle = CreateMutexA(nullptr, TRUE, "Velumo");
    EXPECT_EQ(desk.ObjectOwner("Velumo"), 1);  // one that exists is not taken over
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Closing gives up only this process's handle; the object stays because the first process
    // still has its own. The second close fails since the handle is no longer open.
    EXPECT_EQ(CloseHandle(handle), TRUE);
    EXPECT_EQ(CloseHandle(handle), FALSE);
    EXPECT_EQ(GetLastError(), 6u);  // ERROR_INVALID_HANDLE
    // Created without asking for ownership, so its owner reads as 0. It is left open so that it
    // can outlast the first process.
    CreateMutexA(nullptr, FALSE, "Other");
  });
  EXPECT_TRUE(desk.ObjectExists("Velumo"));
  EXPECT_EQ(desk.ObjectOwner("Other"), 0);
  first.reset();  // the first process ends
  EXPECT_FALSE(desk.ObjectExists("Velumo"));
  EXPECT_TRUE(desk.ObjectExists("Other"));
}

}  // namespace
