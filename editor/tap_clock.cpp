/*
 * Holds one function-local TapClock. Microseconds and Ticks call its members when they are set and
 * the platform's clock otherwise.
 */
#include "editor/tap_clock.h"

#include <utility>

#include "platform/core/clock.h"

namespace {

TapClock& Installed() {
  static TapClock clock;
  return clock;
}

}  // namespace

double TapClock::Microseconds() {
  const TapClock& clock = Installed();
  return clock.microseconds ? clock.microseconds() : platform::Microseconds();
}

int32_t TapClock::Ticks() {
  const TapClock& clock = Installed();
  return clock.ticks ? clock.ticks() : platform::Ticks();
}

// std::exchange puts the new clock in place and returns the old one, so a test can reinstall it
// afterwards.
TapClock TapClock::Install(TapClock clock) { return std::exchange(Installed(), std::move(clock)); }
