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
