#pragma once
// The Qt side of a Picture, for the platform layer and the widget code of app/ and editor/.
#include <QImage>

#include "platform/picture.h"

namespace platform {

struct PictureData {
  QImage image;  // always QImage::Format_RGB32
  // A fill over the whole picture records its colour here: while image.cacheKey() still equals
  // uniformKey every pixel has that colour (any write access to the image changes the key).
  qint64 uniformKey = 0;
  uint32_t uniformRgb = 0;
};

inline QImage& ImageOf(Picture& picture) { return picture.Data().image; }
inline const QImage& ImageOf(const Picture& picture) { return picture.Data().image; }
PicturePtr PictureFromImage(const QImage& image);  // converted to Format_RGB32

}  // namespace platform
