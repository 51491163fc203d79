/*
 * Turns a decoded frame or a 32-bit picture into the planes of a track's encoder frame. FromFrame
 * takes a direct path when TrackScalesStraight allows it, scaling the YUV frame into `out` with a
 * cached scaler. Otherwise it converts the frame into the reused `converted_` RGB32 buffer and
 * hands that to FromRgb, which scales RGB32 to the form's size and format with one kept context.
 * TrackTakesAsItIs tells whether a frame needs no scaling at all.
 */
#include "platform/media/track_frames.h"

#include "platform/media/picture_frame.h"

namespace platform {
namespace {

// Only the three J formats (full-range 4:2:0, 4:2:2 and 4:4:4) mark the form as full range; any
// other pixel format counts as limited.
bool TrackFormFullRange(const TrackForm& form) {
  return form.pixelFormat == AV_PIX_FMT_YUVJ420P || form.pixelFormat == AV_PIX_FMT_YUVJ422P ||
         form.pixelFormat == AV_PIX_FMT_YUVJ444P;
}

}  // namespace

// A YUV frame whose colours read as the encoder's: a 32-bit picture between them, at 4K, costs
// more than the encoding.
bool TrackScalesStraight(const AVFrame& frame, const TrackForm& form) {
  // Both ends must be plain YUV, and the frame must read as BT.601 with the same range as the
  // form; for example, a full-range frame going into a limited-range form fails the last test and
  // takes the RGB path.
  return IsPlainYuv(frame.format) && IsPlainYuv(form.pixelFormat) && ReadsAsBt601(frame) &&
         IsFullRange(frame) == TrackFormFullRange(form);
}

bool TrackTakesAsItIs(const AVFrame& frame, const TrackForm& form) {
  // Size and pixel format must match exactly. After that, an RGB frame needs nothing more, while a
  // YUV frame also needs BT.601 colours and the form's range.
  if (frame.width != form.width || frame.height != form.height || frame.format != form.pixelFormat) return false;
  if (IsRgbFrame(frame)) return true;
  return ReadsAsBt601(frame) && IsFullRange(frame) == TrackFormFullRange(form);
}

bool TrackFrameMaker::FromFrame(const AVFrame& frame, int width, int height, const TrackForm& form, AVFrame& out) {
  // The straight path is only for a frame shown whole at its own size; any width x height that
  // differs from the frame's goes through RGB.
  if (width == frame.width && height == frame.height && TrackScalesStraight(frame, form)) {
    // The cached scaler is keyed on source size and format plus target size and format, so a run
    // of like frames reuses one context; a null scaler fails the call.
    SwsContext* scaler = frameScaler_.For({frame.width, frame.height, frame.format, form.width, form.height,
                                           form.pixelFormat, kOutputScaling});
    return scaler && ScaleFrame(*scaler, frame, out);
  }
  // The buffer is remade only when the size changes; a failed allocation leaves a null image and
  // fails the call.
  if (converted_.width() != width || converted_.height() != height)
    converted_ = QImage(width, height, QImage::Format_RGB32);
  if (converted_.isNull()) return false;
  // A frame that cannot be converted still yields a sample, opaque black, so the track keeps its
  // timing.
  if (!FrameToRgb(frame, converted_)) converted_.fill(0xff000000u);
  return FromRgb(converted_, form, out);
}

bool TrackFrameMaker::FromRgb(const QImage& image, const TrackForm& form, AVFrame& out) {
  // Any other QImage format is converted to a copy first, so the scaler always reads one packed
  // plane of 4 bytes per pixel.
  const QImage source = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  // One scaler, remade only when a picture of another size comes.
  rgbScaler_.reset(sws_getCachedContext(rgbScaler_.release(), source.width(), source.height(), AV_PIX_FMT_RGB32,
                                        form.width, form.height, AVPixelFormat(form.pixelFormat), kOutputScaling,
                                        nullptr, nullptr, nullptr));
  if (!rgbScaler_) return false;
  const uint8_t* planes[1] = {source.constBits()};
  // bytesPerLine is passed as the stride, so padded rows are read correctly.
  const int strides[1] = {int(source.bytesPerLine())};
  sws_scale(rgbScaler_.get(), planes, strides, 0, source.height(), out.data, out.linesize);
  return true;
}

}  // namespace platform
