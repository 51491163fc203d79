// Converting only the top-left part of a movie frame, pixel for pixel as the whole frame converts.
#include <algorithm>
#include <atomic>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "platform/media/picture_frame.h"

namespace platform {
namespace {

std::atomic<uint64_t> pixelsConverted{0};

// Columns and rows past the region: the bilinear chroma filter reads a sample beyond the pixel
// it makes, and swscale leaves a row unmade until every input row it reads has been given.
constexpr int kChromaMargin = 16;

// The columns to convert for a region `width` wide. A crop filters its chroma with the same
// steps as the whole frame only when both widths hold whole chroma samples; else the whole
// width. Rows of a multiple of 16 pixels suit swscale's vector stores.
int RegionColumns(const AVFrame& frame, const AVPixFmtDescriptor& descriptor, int width) {
  const int step = 1 << descriptor.log2_chroma_w;
  const int columns = FFALIGN(width + kChromaMargin, 16);
  return columns >= frame.width || frame.width % step != 0 ? frame.width : columns;
}

// The source rows to give: swscale takes a slice that ends inside the frame only in whole chroma rows.
int RegionRows(const AVFrame& frame, const AVPixFmtDescriptor& descriptor, int height) {
  return std::min(frame.height, FFALIGN(height + kChromaMargin, 1 << descriptor.log2_chroma_h));
}

}  // namespace

void NoteFramePixelsConverted(uint64_t pixels) { pixelsConverted.fetch_add(pixels, std::memory_order_relaxed); }
uint64_t PixelsConvertedFromFrames() { return pixelsConverted.load(std::memory_order_relaxed); }

const QImage* RegionToRgb::Convert(const AVFrame& frame, int width, int height) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
  if (!descriptor || width < 1 || height < 1 || width > frame.width || height > frame.height) return nullptr;
  const int columns = RegionColumns(frame, *descriptor, width);
  const int rows = RegionRows(frame, *descriptor, height);
  const Key key{columns, frame.height, frame.format, frame.colorspace, IsFullRange(frame)};
  if (!scaler_ || !(key == key_)) {
    // As tall as the frame, though the rows below the region are never given: the vertical
    // filters are then the whole frame's.
    scaler_ = MakeRgbScaler(frame, QSize(columns, frame.height), QSize(columns, frame.height), false);
    if (!scaler_) return nullptr;
    key_ = key;
  }
  if (buffer_.width() != columns || buffer_.height() != rows) buffer_ = QImage(columns, rows, QImage::Format_RGB32);
  if (buffer_.isNull()) return nullptr;
  uint8_t* planes[4] = {buffer_.bits(), nullptr, nullptr, nullptr};
  int strides[4] = {int(buffer_.bytesPerLine()), 0, 0, 0};
  // The output rows swscale makes from the first rows of the frame are those of the whole
  // conversion; it says how many it made.
  const int made = sws_scale(scaler_.get(), frame.data, frame.linesize, 0, rows, planes, strides);
  if (made < height) return nullptr;
  MakeOpaqueIfAlpha(frame, buffer_);
  NoteFramePixelsConverted(uint64_t(columns) * uint64_t(made));
  return &buffer_;
}

QImage TopLeftPixels(const Picture& picture, int width, int height, FrameWorkspace& workspace) {
  const PictureData& data = picture.Data();
  if (data.rgbPending && (width < data.Width() || height < data.Height())) {
    const auto& shown = data.Frame();
    const AVFrame* frame = shown ? shown->frame.get() : nullptr;
    if (frame && frame->width == data.Width() && frame->height == data.Height())
      if (const QImage* region = workspace.region.Convert(*frame, width, height)) return *region;
  }
  return data.Rgb();
}

}  // namespace platform
