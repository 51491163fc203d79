#pragma once
// The Qt side of a Picture, for the platform layer and the widget code of app/ and editor/.
#include <QImage>
#include <functional>
#include <memory>

#include "platform/media/picture.h"

namespace platform {

struct DecodedFrame;    // a decoded movie frame, shared with the decoder (picture_frame.h)
struct FrameWorkspace;  // buffers and scaler a picture reuses for the frames made into it

struct PictureData {
  // The 32-bit pixels: made from `frame` on first read when the picture shows a decoded frame
  // (or black for a picture not yet drawn), then kept. Writing them forgets the frame.
  const QImage& Rgb() const;
  QImage& WritableRgb();
  int Width() const { return rgbPending ? width : image.width(); }
  int Height() const { return rgbPending ? height : image.height(); }
  // From now on the picture shows `shown` at width x height; its pixels are made when read.
  // `again`, when given, decodes the same frame once more (see Park).
  using FrameSource = std::function<std::shared_ptr<const DecodedFrame>()>;
  void ShowFrame(std::shared_ptr<const DecodedFrame> shown, int width, int height, FrameSource again = {});
  // What the picture shows while unwritten; a parked frame is decoded again first.
  const std::shared_ptr<const DecodedFrame>& Frame() const;
  void ForgetFrame();
  // Lets go of the decoder's frame buffer while the picture can still make the same pixels.
  void Park();

  mutable QImage image;  // always QImage::Format_RGB32
  mutable std::shared_ptr<const DecodedFrame> frame;  // what the picture shows, while unwritten
  mutable FrameSource frameAgain;                     // set while `frame` can be decoded again
  mutable bool rgbPending = false;            // `image` is not made yet
  int width = 0, height = 0;                  // the size while rgbPending
  std::shared_ptr<FrameWorkspace> workspace;  // made on first use, kept with the picture
  // A fill over the whole picture records its colour here: while image.cacheKey() still equals
  // uniformKey every pixel has that colour (any write access to the image changes the key).
  qint64 uniformKey = 0;
  uint32_t uniformRgb = 0;
};

inline QImage& ImageOf(Picture& picture) { return picture.Data().WritableRgb(); }
inline const QImage& ImageOf(const Picture& picture) { return picture.Data().Rgb(); }
PicturePtr PictureFromImage(const QImage& image);  // converted to Format_RGB32

}  // namespace platform
