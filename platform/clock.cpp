/*
 * Counts steady-clock time from the first call to either counter in the process, in whole
 * sixtieths of a second or in fractional microseconds.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

namespace {

std::chrono::steady_clock::duration SinceFirstUse() {
  // Set on the first call only, so whichever counter is asked first reads about zero.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::steady_clock::now() - start;
}

}  // namespace

int32_t Ticks() {
  return int32_t(std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 60>>>(
                     SinceFirstUse())
                     .count());
}

double Microseconds() {
  return std::chrono::duration<double, std::micro>(SinceFirstUse()).count();
}

}  // namespace platform
