#pragma once
// Steady-clock counters, counted from the first call in the process.
#include <cstdint>

namespace platform {

int32_t Ticks();        // sixtieths of a second
double Microseconds();  // microseconds

}  // namespace platform
