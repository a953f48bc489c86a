// How every face of the clock moves: the random places of its time and date labels inside
// their area (a monitor, or a screensaver preview).
#pragma once

#include <forms/StdCtrls.h>
#include <forms/SysUtils.h>

#include <algorithm>
#include <cstdlib>

// Stirs the random generator by the current second, as each relocation begins.
void StirRandom();

// A random top or left edge for a label of the given size, 10 pixels or more inside the
// area's extent; a label that does not fit goes to 10.
int RandomPlace(int extent, int size);

// Re-draws of the two tops before giving up on chance: an area too short for both labels
// would otherwise keep the loop going for ever.
inline constexpr int kMaxSeparationDraws = 1000;

// Puts the time and date labels at random places in an area (anything with Width() and
// Height(), read afresh for every draw), the date far enough above or below the time not to
// overlap it.
template <class Area>
void PlaceClock(const Area& area, forms::TLabel& time, forms::TLabel& date) {
  const auto drawTops = [&] {
    time.SetTop(RandomPlace(area.Height(), time.Height()));
    date.SetTop(RandomPlace(area.Height(), date.Height()));
  };
  const auto tooClose = [&] { return std::abs(time.Top() - date.Top()) < time.Height() + date.Height() / 2.0; };
  drawTops();
  time.SetLeft(RandomPlace(area.Width(), time.Width()));
  date.SetLeft(RandomPlace(area.Width(), date.Width()));
  for (int draws = 0; tooClose(); ++draws) {
    if (draws == kMaxSeparationDraws) {
      // The area is too short to part them: put the date as far from the time as it allows.
      const int highest = 10;
      const int lowest = std::max(area.Height() - date.Height() - 11, highest);
      date.SetTop(std::abs(lowest - time.Top()) > std::abs(highest - time.Top()) ? lowest : highest);
      return;
    }
    drawTops();
  }
}
