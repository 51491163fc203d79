#pragma once
// Pictures that keep a decoded frame in its own form (YUV, mostly) until their 32-bit pixels are
// read, and the reused frame buffers the renderer's scaling and crossfades write into.
// Platform-internal.
#include <array>
#include <cstddef>
#include <memory>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/frame_scaler.h"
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
// The scaler FrameToRgb uses for frames of this form, read as `source` columns and rows of the
// frame and written as `target`, given whole frames or slices; none when swscale has none.
ff::Scaler MakeRgbScaler(const AVFrame& frame, QSize source, QSize target, bool wholeFrames = true);
// Frames whose format has alpha leave their converted pixels opaque, as a picture's are.
void MakeOpaqueIfAlpha(const AVFrame& frame, QImage& image);

// Adds to the count PixelsConvertedFromFrames gives.
void NoteFramePixelsConverted(uint64_t pixels);

// The frame's top-left part converted to 32 bits exactly as FrameToRgb converts the whole frame,
// without converting the rest: a picture drawn at its own size into a smaller one needs only
// what lands in it. The buffer and scaler are kept from frame to frame.
class RegionToRgb {
public:
  // An image whose top-left width x height pixels are FrameToRgb's (it may hold a few more
  // columns and rows); none when the region cannot be converted on its own.
  const QImage* Convert(const AVFrame& frame, int width, int height);

private:
  struct Key {
    int columns = 0, height = 0, format = -1, colorspace = -1;
    bool fullRange = false;
    bool operator==(const Key&) const = default;
  };
  ff::Scaler scaler_;
  Key key_;
  QImage buffer_;
};
// Whether the frame's pixels read as BT.601 with that range (the pictures' own conversion).
bool IsRgbFrame(const AVFrame& frame);
// Whether the format is three planes of luma and chroma in memory, without alpha or a palette.
bool IsPlainYuv(int format);
bool IsFullRange(const AVFrame& frame);
bool ReadsAsBt601(const AVFrame& frame);
// Whether two colourspace tags convert with the same coefficients.
bool SameCoefficients(int colorspace, int other);

// A frame of its own, its buffers from the layer's frame store, given back there when the last
// picture showing it goes.
ff::Frame NewFrame(int width, int height, AVPixelFormat format);

// Frames of one size and format whose planes come from the layer's frame store: a frame still
// held by the writer's queue keeps its buffer, and the next one takes another.
class FramePool {
public:
  // A writable frame; none when out of memory.
  ff::Frame Get(int width, int height, AVPixelFormat format);

private:
  bool Prepare(int width, int height, AVPixelFormat format);
  int width_ = 0, height_ = 0;
  AVPixelFormat format_ = AV_PIX_FMT_NONE;
  std::array<int, 4> linesizes_{};
  std::array<std::size_t, 4> sizes_{};
};

struct FrameWorkspace {
  FramePool pool;
  CachedFrameScaler scaler;
  RegionToRgb region;  // the parts of other pictures drawn into this one
};
FrameWorkspace& WorkspaceOf(Picture& picture);

// The picture's 32-bit pixels as ImageOf gives them, made at least for its top-left width x
// height: a picture still holding its frame converts only that part, in `workspace`'s buffer,
// and stays unconverted itself.
QImage TopLeftPixels(const Picture& picture, int width, int height, FrameWorkspace& workspace);

}  // namespace platform
