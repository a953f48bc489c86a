/*
 * Draws the clock's random placements from the shared generator.
 */
#include "ClockFace.h"

#include <forms/System.h>

#include <algorithm>

using namespace forms;

void StirRandom() {
  WORD hour, minute, second, millisecond;
  DecodeTime(Now(), hour, minute, second, millisecond);
  for (int stir = 0; stir <= second; ++stir) Random();
}

// Extent 100 and size 30 give Random(50) + 10, so 10 to 59.
int RandomPlace(int extent, int size) { return Random(std::max(extent - size - 20, 0)) + 10; }
