#pragma once
// What a decoded frame takes in bytes, and the largest frame a movie may have: the movie layer
// bounds what it keeps (cached frames, decoders, pictures) in bytes, not in frame counts.
// Platform-internal.
#include <cstddef>
#include <cstdint>

#include "platform/media/ffmpeg_util.h"

namespace platform {

// An 8192 x 8192 picture of 32-bit pixels. A decoder holds a few frames at once and a shown
// picture one more, so any movie that opens stays well within a gigabyte and a half; a movie
// whose frame is larger does not open.
inline constexpr std::size_t kLargestFrameBytes = std::size_t(8192) * 8192 * 4;

// The bytes of a frame of that size and pixel format; an unknown format counts as 32-bit pixels.
std::size_t FrameBytes(int width, int height, int format);
// The bytes the frame's buffers hold.
std::size_t FrameBytes(const AVFrame& frame);
// Whether such a frame, and the 32-bit picture made from it, each fit the bound (kLargestFrameBytes
// unless overridden), the frame's width counted as FFmpeg's decoders count it (frame_bound.h).
bool FitsLargestFrame(int width, int height, int format);
// The most pixels a frame of that format may have and fit: the decoder's limit.
int64_t LargestFramePixels(int format);

}  // namespace platform
