#include "platform/core/clock.h"

#include <chrono>
#include <ctime>

namespace platform {

namespace {

// The steady clock counts from the machine's start, as the program's tick counter always has.
std::chrono::steady_clock::duration SinceStart() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace

int32_t Ticks() {
  const int64_t ticks =
      std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 60>>>(SinceStart()).count();
  return int32_t(ticks % INT32_MAX);  // wraps after 414 days of uptime instead of overflowing
}

double Microseconds() {
  return std::chrono::duration<double, std::micro>(SinceStart()).count();
}

ClockTime Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_min, local.tm_sec};
}

}  // namespace platform
