/* wakes PERIOD_US: a process that does nothing but wake every PERIOD_US microseconds, on a
 * steady schedule, the way a clock's timer does. What it costs is the least any program
 * pays for waking that often on this machine. */
#include <poll.h>
#include <stdlib.h>
#include <time.h>

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

int main(int argc, char** argv) {
  const long long period = argc > 1 ? atoll(argv[1]) : 0;
  if (period <= 0) return 2;
  long long due = now_us() + period;
  for (;;) {
    const long long wait = due - now_us();
    /* poll() counts in milliseconds, rounded up, as a poll()-based event loop waits. */
    if (wait > 0) poll(NULL, 0, (int)((wait + 999) / 1000));
    if (now_us() >= due) due += period;
  }
}
