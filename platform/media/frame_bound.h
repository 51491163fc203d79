#pragma once
// The largest frame a movie may have, as a size: one rule for a movie that opens, for what its
// decoder will decode, and for the output a render writes (which the renderer reads back).
#include <cstddef>
#include <cstdint>

namespace platform {

// FFmpeg's decoders measure a frame at its width rounded up to this step (their widest stride
// alignment) before they compare it with their pixel limit.
inline constexpr int kFrameWidthStep = 64;

// Whether an output frame of that size fits the bound, measured as FFmpeg measures it when the
// output is read back; false for a side below 1.
bool OutputFrameFits(int width, int height);
// The most pixels such a frame may have, its width counted up to kFrameWidthStep.
int64_t LargestOutputPixels();
// The side of the largest square output that fits.
int LargestOutputSide();

// While one lives, a frame may take `bytes` instead of the usual bound, for movies and outputs
// alike (tests, so that the largest frame is a small one).
class LargestFrameBytesOverride {
public:
  explicit LargestFrameBytesOverride(std::size_t bytes);
  ~LargestFrameBytesOverride();
  LargestFrameBytesOverride(const LargestFrameBytesOverride&) = delete;
  LargestFrameBytesOverride& operator=(const LargestFrameBytesOverride&) = delete;
};

}  // namespace platform
