// Scaling a picture to the output size and crossfading two pictures, on the planes of decoded
// frames where both sides have them, into buffers reused from frame to frame.
#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "platform/media/frame_bytes.h"
#include "platform/media/picture_frame.h"
#include "platform/media/picture_qt.h"
#include "platform/media/made_frames.h"

namespace platform {
namespace {

// The frame a picture shows pixel for pixel, when it has one.
const AVFrame* OwnSizeFrame(const Picture& picture) {
  const PictureData& data = picture.Data();
  const auto& shown = data.Frame();
  if (!shown) return nullptr;
  const AVFrame* frame = shown->frame.get();
  return frame->width == data.Width() && frame->height == data.Height() ? frame : nullptr;
}

// Formats of 8-bit samples whose planes mix sample by sample.
bool Mixable(int format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_GRAY8:
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24:
      return true;
    default:
      return false;
  }
}

bool SameForm(const AVFrame& a, const AVFrame& b) {
  return a.format == b.format && Mixable(a.format) && a.width == b.width && a.height == b.height &&
         IsFullRange(a) == IsFullRange(b) &&
         SameCoefficients(a.colorspace, b.colorspace);
}

// The form a frame is scaled into for the output: its own, but 8 bits a sample for deeper YUV.
// The output is 8-bit, and 8-bit planes crossfade and encode as they are, where deeper ones would
// be converted to 32-bit pixels for each crossfade and again for the encoder.
AVPixelFormat ScaledFormat(AVPixelFormat format) {
  struct EightBit {
    int log2ChromaW, log2ChromaH;
    AVPixelFormat format;
  };
  constexpr EightBit kEightBit[] = {{1, 1, AV_PIX_FMT_YUV420P}, {1, 0, AV_PIX_FMT_YUV422P}, {0, 0, AV_PIX_FMT_YUV444P}};
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
  if (!IsPlainYuv(format) || descriptor->comp[0].depth <= 8) return format;
  for (const EightBit& form : kEightBit)
    if (form.log2ChromaW == descriptor->log2_chroma_w && form.log2ChromaH == descriptor->log2_chroma_h)
      return form.format;
  return format;
}

void CopyColourTags(const AVFrame& from, AVFrame& to) {
  to.color_range = from.color_range;
  to.colorspace = from.colorspace;
  to.color_primaries = from.color_primaries;
  to.color_trc = from.color_trc;
  to.chroma_location = from.chroma_location;
}

// out = from x (256 - keep) / 256 + to x keep / 256, rounded; keep is 0..256. The sums fit in
// 16 bits, and blocks of a fixed width let the compiler mix a block in a few vector instructions.
void MixRow(uint8_t* out, const uint8_t* from, const uint8_t* to, int count, unsigned keep) {
  const auto take = uint16_t(256 - keep), kept = uint16_t(keep);
  constexpr int kBlock = 32;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    uint8_t block[kBlock];
    for (int j = 0; j < kBlock; ++j)
      block[j] = uint8_t(uint16_t(uint16_t(from[i + j] * take) + uint16_t(to[i + j] * kept) + 128) >> 8);
    std::memcpy(out + i, block, kBlock);
  }
  for (; i < count; ++i) out[i] = uint8_t((from[i] * take + to[i] * kept + 128) >> 8);
}

// The incoming picture's weight in 256ths, from the grey the crossfade mask had: the same
// steps as a mask drawn with Graphics.
unsigned IncomingWeight(double amount) {
  const unsigned grey = HSV(0, 0, std::min(amount, 1.0)).blue;
  return grey + (grey >> 7);
}

bool MixFrames(Picture& target, const AVFrame& from, const AVFrame& to, unsigned keep) {
  ff::Frame out = WorkspaceOf(target).pool.Get(to.width, to.height, AVPixelFormat(to.format));
  if (!out) return false;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(to.format));
  const int planes = av_pix_fmt_count_planes(AVPixelFormat(to.format));
  for (int p = 0; p < planes; ++p) {
    const int bytes = av_image_get_linesize(AVPixelFormat(to.format), to.width, p);
    const bool chroma = (p == 1 || p == 2) && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB);
    const int rows = chroma ? AV_CEIL_RSHIFT(to.height, descriptor->log2_chroma_h) : to.height;
    for (int y = 0; y < rows; ++y)
      MixRow(out->data[p] + std::ptrdiff_t(y) * out->linesize[p], from.data[p] + std::ptrdiff_t(y) * from.linesize[p],
             to.data[p] + std::ptrdiff_t(y) * to.linesize[p], bytes, keep);
  }
  CopyColourTags(to, *out);
  auto shown = std::make_shared<DecodedFrame>();
  shown->frame = std::move(out);
  target.Data().ShowFrame(std::move(shown), to.width, to.height);
  return true;
}

// The target's own pixels to write over: never a copy of pixels about to be replaced.
QImage& FreshPixels(PictureData& data, int width, int height) {
  data.ForgetFrame();
  data.rgbPending = false;
  data.uniformKey = 0;
  if (data.image.isNull() || !data.image.isDetached() || data.image.width() != width ||
      data.image.height() != height)
    data.image = QImage(width, height, QImage::Format_RGB32);
  return data.image;
}

void MixImages(Picture& target, const QImage& from, const QImage& to, unsigned keep) {
  QImage& out = FreshPixels(target.Data(), to.width(), to.height());
  if (out.isNull() || from.size() != to.size()) return;
  for (int y = 0; y < to.height(); ++y)
    MixRow(out.scanLine(y), from.constScanLine(y), to.constScanLine(y), to.width() * 4, keep);
}

// The frame scaled to width x height in the form the output takes it, in a buffer of `pool`, or
// of its own without one.
std::shared_ptr<DecodedFrame> ScaledFrame(const AVFrame& frame, int width, int height, CachedFrameScaler& scalers,
                                          FramePool* pool) {
  const auto format = AVPixelFormat(frame.format);
  const AVPixelFormat scaled = ScaledFormat(format);
  SwsContext* scaler = scalers.For({frame.width, frame.height, format, width, height, scaled, kOutputScaling});
  if (!scaler) return nullptr;
  ff::Frame out = pool ? pool->Get(width, height, scaled) : NewFrame(width, height, scaled);
  if (!out || !ScaleFrame(*scaler, frame, *out)) return nullptr;
  CopyColourTags(frame, *out);
  auto shown = std::make_shared<DecodedFrame>();
  shown->frame = std::move(out);
  return shown;
}

}  // namespace

ff::Frame NewFrame(int width, int height, AVPixelFormat format) {
  FramePool planes;  // its buffers come from the store, whose free ones it leaves for the next
  return planes.Get(width, height, format);
}

void ScaleInto(Picture& target, const Picture& source) {
  const int width = target.Width(), height = target.Height();
  const PictureData& data = source.Data();
  if (!RgbPicturesForTesting() && data.Frame()) {
    FrameWorkspace& workspace = WorkspaceOf(target);
    if (auto shown = ScaledFrame(*data.Frame()->frame, width, height, workspace.scaler, &workspace.pool)) {
      target.Data().ShowFrame(std::move(shown), width, height);
      return;
    }
  }
  target.Graphics()->DrawPicture(source, 0, 0, width, height, 0, 0, source.Width(), source.Height());
}

PicturePtr ScaledFramePicture(const AVFrame& frame, int width, int height, CachedFrameScaler& scaler) {
  if (RgbPicturesForTesting()) return nullptr;
  // Not from a pool: the pictures made ahead stay for a while, and a pool would keep as many
  // buffers as were ever made at once.
  auto shown = ScaledFrame(frame, width, height, scaler, nullptr);
  if (!shown) return nullptr;
  auto data = std::make_unique<PictureData>();
  data->ShowFrame(std::move(shown), width, height);
  return std::make_shared<Picture>(std::move(data));
}

std::size_t PictureBytesBesideFrames(const Picture& picture) {
  const PictureData& data = picture.Data();
  return data.rgbPending ? 0 : std::size_t(data.image.sizeInBytes());
}

bool ShowsDeeperFrame(const Picture& picture) {
  const AVFrame* frame = OwnSizeFrame(picture);
  return frame && !RgbPicturesForTesting() && ScaledFormat(AVPixelFormat(frame->format)) != frame->format;
}

std::size_t PictureBytes(const Picture& picture) {
  const PictureData& data = picture.Data();
  std::size_t bytes = data.frame && data.frame->frame ? FrameBytes(*data.frame->frame) : 0;
  if (!data.rgbPending) bytes += std::size_t(data.image.sizeInBytes());
  return bytes ? bytes : std::size_t(std::max(picture.Width(), 0)) * std::size_t(std::max(picture.Height(), 0)) * 4;
}

bool CrossfadeInto(Picture& target, const Picture& outgoing, const Picture& incoming, double amount) {
  const int width = target.Width(), height = target.Height();
  if (RgbPicturesForTesting() || outgoing.Width() != width || outgoing.Height() != height ||
      incoming.Width() != width || incoming.Height() != height)
    return false;
  const unsigned keep = IncomingWeight(amount);
  const AVFrame* from = OwnSizeFrame(outgoing);
  const AVFrame* to = OwnSizeFrame(incoming);
  if (from && to && SameForm(*from, *to) && MixFrames(target, *from, *to, keep)) return true;
  // A solid colour, an adjusted clip, or frames of two forms: mixed as 32-bit pixels.
  MixImages(target, ImageOf(outgoing), ImageOf(incoming), keep);
  return true;
}

}  // namespace platform
