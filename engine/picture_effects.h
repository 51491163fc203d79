#pragma once
// The experimental picture effects of Module1: a pixelation or centred zoom, and a colour
// effect chosen by the hidden effect pop-up. Only the earlier renderer runs them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/clock.h"
#include "platform/media/picture.h"

// Two per-pixel accumulators (planes 0 and 1) for pictures up to 1921 x 1081; all 0 when made.
class rgbm {
public:
  static constexpr int kPlanes = 2;
  static constexpr int kWidth = 1921;
  static constexpr int kHeight = 1081;

  rgbm() : rgb(std::size_t(kPlanes) * kWidth * kHeight, 0.0f) {}
  float& At(int plane, int x, int y) { return rgb[(std::size_t(plane) * kWidth + std::size_t(x)) * kHeight + std::size_t(y)]; }

  std::vector<float> rgb;  // indexed (plane, x, y)
};

namespace Module1 {

// The pixelation (mode 0 and 1) or its mixed-width variant (mode 2), in place; pictures
// narrower than the target width get a centred zoom instead.
void pixelsimplecomplex630ke(platform::Picture& pic, int32_t mode);

// The colour effect the main window's effect pop-up selects: 3 the accumulator, 2 the wash
// toward white, anything else nothing.
void lowsmiddlestrebles_ornot(platform::Picture& pic);
// The same for a given effect index, with the clock time that picks the accumulator's channels.
void lowsmiddlestrebles_ornot(platform::Picture& pic, int listIndex, platform::ClockTime now);

// Widths the pixelation moves through, in order (mode 2 reverses them).
constexpr int kPixelationWidthCount = 24;

}  // namespace Module1
