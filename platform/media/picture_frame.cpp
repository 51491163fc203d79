#include "platform/media/picture_frame.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "platform/media/decoder_buffers.h"
#include "platform/media/picture_buffers.h"
#include "platform/media/frame_budget.h"
#include "platform/media/movie.h"
#include "platform/media/frame_scaler.h"

namespace platform {
namespace {

std::atomic<bool> rgbPicturesOnly{false};

constexpr uint32_t kBlack = 0xff000000u;

// Pictures made the way every picture was made before frames were kept: converted at once.
void ConvertAtOnceWhenAsked(PictureData& data) {
  if (!rgbPicturesOnly) return;
  data.Rgb();
  data.ForgetFrame();
}

// Worlds whose pictures hold decoders' frames, most recently drawn last. Each clip has a world,
// but only the few playing need their frames at hand: the others park theirs, which keeps the
// frame memory of a render bounded whatever the number of clips, and within the one frame budget
// whatever their frames' size, but always the frames of a crossfade's two clips. The event loop's
// thread only.
constexpr std::size_t kWorldsHoldingFrames = 6;
constexpr std::size_t kWorldsAlwaysHolding = 2;

void NoteWorldHoldsFrame(const PicturePtr& surface) {
  static std::vector<std::weak_ptr<Picture>> holding;
  std::erase_if(holding, [&surface](const std::weak_ptr<Picture>& world) {
    auto picture = world.lock();
    return !picture || picture == surface;
  });
  holding.push_back(surface);
  while (holding.size() > kWorldsHoldingFrames ||
         (holding.size() > kWorldsAlwaysHolding && DecoderBufferBytesInUse() > FrameBudget())) {
    if (auto oldest = holding.front().lock()) oldest->Data().Park();
    holding.erase(holding.begin());
  }
}

// QImage::Format_RGB32 is 0xffRRGGBB per 32-bit word, which is BGRA in memory on little endian.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr AVPixelFormat kRgb32 = AV_PIX_FMT_BGRA;
#else
constexpr AVPixelFormat kRgb32 = AV_PIX_FMT_ARGB;
#endif

// Frames into Format_RGB32 images, reusing the scaler while the frames and target keep their
// form. Exact rounding, so that a mix of two frames' planes converts as the mix of their pixels.
class RgbConverter {
public:
  bool Convert(const AVFrame& frame, QImage& target) {
    if (frame.width < 1 || frame.height < 1 || target.isNull()) return false;
    Key key{frame.width, frame.height, frame.format, target.width(), target.height(), frame.colorspace,
            IsFullRange(frame)};
    if (!scaler_ || !(key == key_)) {
      scaler_ = MakeRgbScaler(frame, QSize(frame.width, frame.height), target.size());
      if (!scaler_) return false;
      key_ = key;
    }
    ff::Frame lent = LendPixels(target);
    if (!lent || !ScaleFrame(*scaler_, frame, *lent)) return false;
    MakeOpaqueIfAlpha(frame, target);
    return true;
  }

private:
  // The target's pixels lent to a frame for the scale, which wants one holding its buffer.
  static ff::Frame LendPixels(QImage& target) {
    ff::Frame lent = ff::MakeFrame();
    if (!lent) return nullptr;
    lent->buf[0] = av_buffer_create(target.bits(), std::size_t(target.sizeInBytes()), [](void*, uint8_t*) {}, nullptr, 0);
    if (!lent->buf[0]) return nullptr;
    lent->data[0] = target.bits();
    lent->linesize[0] = int(target.bytesPerLine());
    lent->width = target.width();
    lent->height = target.height();
    lent->format = kRgb32;
    return lent;
  }

  struct Key {
    int width = 0, height = 0, format = -1, targetWidth = 0, targetHeight = 0, colorspace = -1;
    bool fullRange = false;
    bool operator==(const Key&) const = default;
  };
  ff::Scaler scaler_;
  Key key_;
};

}  // namespace

void SetRgbPicturesForTesting(bool on) { rgbPicturesOnly = on; }
bool RgbPicturesForTesting() { return rgbPicturesOnly; }

const QImage& PictureData::Rgb() const {
  if (!rgbPending) return image;
  rgbPending = false;
  image = ReusedRgbImage(width, height);
  if (image.isNull()) return image;
  const auto& shown = Frame();
  if (!shown || !FrameToRgb(*shown->frame, image)) image.fill(kBlack);
  else NoteFramePixelsConverted(uint64_t(width) * uint64_t(height));
  return image;
}

QImage& PictureData::WritableRgb() {
  Rgb();
  ForgetFrame();
  return image;
}

const std::shared_ptr<const DecodedFrame>& PictureData::Frame() const {
  if (!frame && frameAgain) frame = frameAgain();
  return frame;
}

void PictureData::ForgetFrame() {
  frame.reset();
  frameAgain = nullptr;
}

void PictureData::Park() {
  if (!rgbPending) ForgetFrame();  // the pixels are made: they are the picture now
  else if (frameAgain) frame.reset();
}

void PictureData::ShowFrame(std::shared_ptr<const DecodedFrame> shown, int shownWidth, int shownHeight,
                            FrameSource again) {
  frame = std::move(shown);
  frameAgain = std::move(again);
  width = shownWidth;
  height = shownHeight;
  rgbPending = true;
  image = QImage();
  uniformKey = 0;
}

std::shared_ptr<const DecodedFrame> ReferenceFrame(const AVFrame& frame) {
  auto decoded = std::make_shared<DecodedFrame>();
  decoded->frame = ff::MakeFrame();
  if (!decoded->frame || av_frame_ref(decoded->frame.get(), &frame) < 0) return nullptr;
  return decoded;
}

void ShowFrameInWorld(GWorldMBS& world, const AVFrame& frame, PictureData::FrameSource again) {
  const PicturePtr& surface = world.SharedSurface();
  if (!surface) return;
  auto shown = ReferenceFrame(frame);
  if (!shown) return;  // out of memory: the world keeps its previous picture
  PictureData& data = surface->Data();
  data.ShowFrame(std::move(shown), surface->Width(), surface->Height(), std::move(again));
  ConvertAtOnceWhenAsked(data);
  NoteWorldHoldsFrame(surface);
}

PicturePtr PictureFromFrame(const AVFrame* frame, int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  auto data = std::make_unique<PictureData>();
  data->ShowFrame(frame ? ReferenceFrame(*frame) : nullptr, width, height);
  ConvertAtOnceWhenAsked(*data);
  if (!data->rgbPending && data->image.isNull()) return nullptr;
  return std::make_shared<Picture>(std::move(data));
}

bool FrameToRgb(const AVFrame& frame, QImage& target) {
  // Pictures are read on the event loop's thread and the writer's: one scaler for each.
  thread_local RgbConverter converter;
  return converter.Convert(frame, target);
}

ff::Scaler MakeRgbScaler(const AVFrame& frame, QSize source, QSize target, bool wholeFrames) {
  ff::Scaler scaler = MakeFrameScaler({source.width(), source.height(), frame.format, target.width(), target.height(),
                                       kRgb32, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT},
                                      wholeFrames);
  // Untagged video is read as BT.601, as the ffmpeg tools do.
  if (scaler && !IsRgbFrame(frame))
    sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(frame.colorspace), IsFullRange(frame) ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  return scaler;
}

void MakeOpaqueIfAlpha(const AVFrame& frame, QImage& image) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
  if (!descriptor || !(descriptor->flags & AV_PIX_FMT_FLAG_ALPHA)) return;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] |= kBlack;
  }
}

bool IsPlainYuv(int format) {
  constexpr auto kNotPlainYuv = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL |
                                AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(format));
  return descriptor && !(descriptor->flags & kNotPlainYuv) && descriptor->nb_components == 3;
}

bool IsRgbFrame(const AVFrame& frame) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
  return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
}

bool IsFullRange(const AVFrame& frame) {
  switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return frame.color_range == AVCOL_RANGE_JPEG;
  }
}

// By the coefficients, not their address: swscale keeps equal BT.601 rows under several
// indexes (untagged video among them).
bool SameCoefficients(int colorspace, int other) {
  return std::memcmp(sws_getCoefficients(colorspace), sws_getCoefficients(other), 4 * sizeof(int)) == 0;
}

bool ReadsAsBt601(const AVFrame& frame) { return SameCoefficients(frame.colorspace, SWS_CS_DEFAULT); }

bool FramePool::Prepare(int width, int height, AVPixelFormat format) {
  if (width == width_ && height == height_ && format == format_) return true;
  format_ = AV_PIX_FMT_NONE;
  // Rows padded to 64 bytes, and a little slack after each plane, for the SIMD readers.
  if (av_image_fill_linesizes(linesizes_.data(), format, FFALIGN(width, 64)) < 0) return false;
  std::array<ptrdiff_t, 4> strides{};
  for (int p = 0; p < 4; ++p) strides[std::size_t(p)] = linesizes_[std::size_t(p)];
  if (av_image_fill_plane_sizes(sizes_.data(), format, height, strides.data()) < 0) return false;
  width_ = width, height_ = height, format_ = format;
  return true;
}

ff::Frame FramePool::Get(int width, int height, AVPixelFormat format) {
  if (!Prepare(width, height, format)) return nullptr;
  ff::Frame frame = ff::MakeFrame();
  if (!frame) return nullptr;
  for (std::size_t p = 0; p < 4; ++p) {
    if (sizes_[p] == 0) continue;
    // The layer's frame store: counted in its one budget, and a freed buffer serves the next frame.
    frame->buf[p] = TakeFrameBuffer(sizes_[p] + 64);
    if (!frame->buf[p]) return nullptr;
    frame->data[p] = frame->buf[p]->data;
    frame->linesize[p] = linesizes_[p];
  }
  frame->width = width;
  frame->height = height;
  frame->format = format;
  return frame;
}

FrameWorkspace& WorkspaceOf(Picture& picture) {
  auto& workspace = picture.Data().workspace;
  if (!workspace) workspace = std::make_shared<FrameWorkspace>();
  return *workspace;
}

}  // namespace platform
