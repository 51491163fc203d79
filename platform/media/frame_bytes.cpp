#include "platform/media/frame_bytes.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace platform {
namespace {

// Bytes per pixel are measured on a block of this many pixels, so that subsampled chroma counts.
constexpr int kBlockSide = 64;
constexpr uint64_t kBlockPixels = uint64_t(kBlockSide) * kBlockSide;

constexpr uint64_t kPictureBlockBytes = 4 * kBlockPixels;  // 32-bit pixels

uint64_t BlockBytes(int format) {
  const int packed = format >= 0 ? av_image_get_buffer_size(AVPixelFormat(format), kBlockSide, kBlockSide, 1) : -1;
  return packed > 0 ? uint64_t(packed) : kPictureBlockBytes;
}

uint64_t LargerBlockBytes(int format) { return std::max(BlockBytes(format), kPictureBlockBytes); }

}  // namespace

std::size_t FrameBytes(int width, int height, int format) {
  if (width < 1 || height < 1) return 0;
  const uint64_t pixels = uint64_t(width) * uint64_t(height);
  return std::size_t((pixels * BlockBytes(format) + kBlockPixels - 1) / kBlockPixels);
}

std::size_t FrameBytes(const AVFrame& frame) {
  std::size_t bytes = 0;
  for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
    const AVBufferRef* buffer = frame.buf[i];
    if (!buffer) continue;
    // Planes may share one buffer: count it once.
    const bool counted = std::any_of(frame.buf, frame.buf + i, [buffer](const AVBufferRef* other) {
      return other && other->buffer == buffer->buffer;
    });
    if (!counted) bytes += buffer->size;
  }
  return bytes ? bytes : FrameBytes(frame.width, frame.height, frame.format);
}

bool FitsLargestFrame(int width, int height, int format) {
  return width < 1 || height < 1 || int64_t(width) * int64_t(height) <= LargestFramePixels(format);
}

int64_t LargestFramePixels(int format) { return int64_t(kLargestFrameBytes * kBlockPixels / LargerBlockBytes(format)); }

}  // namespace platform
