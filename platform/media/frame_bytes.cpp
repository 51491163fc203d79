#include "platform/media/frame_bytes.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

#include "platform/media/frame_bound.h"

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

std::atomic<std::size_t> largestFrameBytes{kLargestFrameBytes};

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

// The check FFmpeg's get_buffer makes before every frame it decodes, on the same limit the decoder
// is given: a movie that opens decodes, and a frame past the bound does not.
bool FitsLargestFrame(int width, int height, int format) {
  if (width < 1 || height < 1) return true;
  if (width > INT_MAX - kFrameWidthStep) return false;
  const int measured = FFALIGN(width, kFrameWidthStep);
  return av_image_check_size2(unsigned(measured), unsigned(height), LargestFramePixels(format), AV_PIX_FMT_NONE, 0,
                              nullptr) >= 0;
}

int64_t LargestFramePixels(int format) {
  return int64_t(largestFrameBytes.load() * kBlockPixels / LargerBlockBytes(format));
}

// Every format the writer encodes takes at most 4 bytes a pixel, so its frames are bounded as
// the 32-bit picture made from them is.
bool OutputFrameFits(int width, int height) {
  return width >= 1 && height >= 1 && FitsLargestFrame(width, height, -1);
}

int64_t LargestOutputPixels() { return LargestFramePixels(-1); }

int LargestOutputSide() {
  int side = int(std::min<double>(std::sqrt(double(LargestOutputPixels())), INT_MAX - kFrameWidthStep));
  while (side > 0 && !OutputFrameFits(side, side)) --side;
  return side;
}

LargestFrameBytesOverride::LargestFrameBytesOverride(std::size_t bytes) { largestFrameBytes = bytes; }

LargestFrameBytesOverride::~LargestFrameBytesOverride() { largestFrameBytes = kLargestFrameBytes; }

}  // namespace platform
