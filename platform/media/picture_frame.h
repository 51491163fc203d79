#pragma once
// Pictures that keep a decoded frame in its own form (YUV, mostly) until their 32-bit pixels are
// read, and the reused frame buffers the renderer's scaling and crossfades write into.
// Platform-internal.
#include <array>
#include <cstddef>
#include <memory>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/picture_qt.h"

namespace platform {

class GWorldMBS;

// How pictures are scaled to the output size, by the renderer and the writer alike. Full chroma:
// shrinking RGB, swscale would otherwise read the pixels in pairs, the last past an odd row.
inline constexpr int kOutputScaling = SWS_BICUBIC | SWS_FULL_CHR_H_INP | SWS_FULL_CHR_H_INT;

struct DecodedFrame {
  ff::Frame frame;  // a reference: the pixels are shared, never written
};

// A new reference to the frame's pixels; none when out of memory.
std::shared_ptr<const DecodedFrame> ReferenceFrame(const AVFrame& frame);

// The world's picture shows the frame (at the world's size); its pixels are made when read.
// `again` decodes the same frame once more, for when the world parks it (see PictureData).
void ShowFrameInWorld(GWorldMBS& world, const AVFrame& frame, PictureData::FrameSource again = {});
// A picture of width x height showing the frame; black without one. None when too large.
PicturePtr PictureFromFrame(const AVFrame* frame, int width, int height);

// The frame scaled into the Format_RGB32 target as every picture reads it: untagged video as
// BT.601, limited range unless the format says full. False when it cannot.
bool FrameToRgb(const AVFrame& frame, QImage& target);
// Whether the frame's pixels read as BT.601 with that range (the pictures' own conversion).
bool IsRgbFrame(const AVFrame& frame);
bool IsFullRange(const AVFrame& frame);
bool ReadsAsBt601(const AVFrame& frame);
// Whether two colourspace tags convert with the same coefficients.
bool SameCoefficients(int colorspace, int other);

// Frames of one size and format whose planes come from buffer pools: a frame still held by
// the writer's queue keeps its buffer, and the next one takes another from the pool.
class FramePool {
public:
  // A writable frame; none when out of memory.
  ff::Frame Get(int width, int height, AVPixelFormat format);

private:
  bool Prepare(int width, int height, AVPixelFormat format);
  int width_ = 0, height_ = 0;
  AVPixelFormat format_ = AV_PIX_FMT_NONE;
  std::array<int, 4> linesizes_{};
  std::array<ff::BufferPool, 4> pools_;
};

struct FrameWorkspace {
  FramePool pool;
  ff::Scaler scaler;
};
FrameWorkspace& WorkspaceOf(Picture& picture);

}  // namespace platform
