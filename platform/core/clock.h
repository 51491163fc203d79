#pragma once
// Steady-clock counters, counted from the machine's start.
#include <cstdint>

namespace platform {

int32_t Ticks();        // sixtieths of a second
double Microseconds();  // microseconds

// The local wall clock's minute and second now (a new Date's Minute and Second).
struct ClockTime {
  int minute = 0;
  int second = 0;
};
ClockTime Now();

}  // namespace platform
