// What a wait of the Wayland backend's loop reports: each descriptor ready for what it is watched
// for, as it is now, and nothing left over from the wait before.
#include <FdWaiter.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <functional>

using namespace forms;

TEST(FdWaiter, ReportsWhatEachDescriptorIsReadyForNow) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const int in = pipeFds[0], out = pipeFds[1];
  FdWaiter waiter;
  waiter.Watch(-1, POLLIN);  // no descriptor: ignored
  waiter.Watch(in, POLLIN);
  const char byte = 'x';
  char got = 0;
  struct Step {
    const char* Name;
    std::function<void()> Do;
    short In;  // what the read end is then ready for
    short Out;
  };
  const Step steps[] = {
      {"nothing written", [] {}, 0, 0},
      {"a byte written", [&] { ASSERT_EQ(write(out, &byte, 1), 1); }, POLLIN, 0},
      {"the write end watched too", [&] { waiter.Watch(out, POLLOUT); }, POLLIN, POLLOUT},
      {"the write end no longer for writing", [&] { waiter.Watch(out, POLLIN); }, POLLIN, 0},
      {"the byte read", [&] { ASSERT_EQ(read(in, &got, 1), 1); }, 0, 0},
      {"the write end closed", [&] { close(out); }, POLLHUP, 0},
  };
  for (const Step& step : steps) {
    step.Do();
    waiter.Wait(0);
    EXPECT_EQ(waiter.Ready(in), step.In) << step.Name;
    EXPECT_EQ(waiter.Ready(out), step.Out) << step.Name;
  }
  close(in);
}

// A descriptor forgotten and closed, and a new one that the kernel gives its number: the new
// one is watched (a child's pidfd, each run of the clock's).
TEST(FdWaiter, WatchesANewDescriptorOfAForgottenOnesNumber) {
  FdWaiter waiter;
  int first[2];
  ASSERT_EQ(pipe(first), 0);
  waiter.Watch(first[0], POLLIN);
  waiter.Forget(first[0]);
  close(first[0]);
  close(first[1]);
  int second[2];
  ASSERT_EQ(pipe(second), 0);
  ASSERT_EQ(second[0], first[0]) << "the kernel gives the lowest free number";
  waiter.Watch(second[0], POLLIN);
  const char byte = 'x';
  ASSERT_EQ(write(second[1], &byte, 1), 1);
  waiter.Wait(0);
  EXPECT_EQ(waiter.Ready(second[0]), POLLIN);
  close(second[0]);
  close(second[1]);
}
