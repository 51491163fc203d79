#pragma once
// Stream timestamps as movie units (the movie's time scale), for the sample index.
#include <cstdint>

namespace platform::movieindex {

// A length of `ticks` in a stream's time base (`baseNum` / `baseDen` seconds a tick), as whole
// units of `timeScale` a second, rounded to the nearest. A length past what the scale counts
// (damaged timestamps, a rescale that overflows) stops at INT32_MAX, never wrapping negative,
// so the index stays ascending; a negative length, which the index never measures, gives 0.
int32_t TicksToUnits(int64_t ticks, int32_t baseNum, int32_t baseDen, int32_t timeScale);

}  // namespace platform::movieindex
