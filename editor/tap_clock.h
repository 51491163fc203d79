#pragma once
// The clock tap tempo reads: the platform's Microseconds and Ticks, unless a test has installed
// its own so that the intervals between taps are exact.
#include <cstdint>
#include <functional>

struct TapClock {
  std::function<double()> microseconds;
  std::function<int32_t()> ticks;

  static double Microseconds();
  static int32_t Ticks();
  // Installs `clock` (an empty member falls back to the platform's); returns the previous one.
  static TapClock Install(TapClock clock);
};
