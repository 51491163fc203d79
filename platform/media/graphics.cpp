// Drawing into pictures: fills, ovals, and scaled, clipped, masked picture copies.
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/media/picture.h"
#include "platform/media/picture_frame.h"
#include "platform/media/picture_qt.h"

namespace platform {

namespace {

constexpr uint32_t kOpaque = 0xff000000u;

// The part of the rectangle (x, y, width, height) that lies inside 0..limitW x 0..limitH, in
// 64-bit so that huge sizes from the callers cannot overflow.
QRect Clip(int x, int y, int width, int height, int limitW, int limitH) {
  long long left = std::max<long long>(x, 0), top = std::max<long long>(y, 0);
  long long right = std::min<long long>(static_cast<long long>(x) + width, limitW);
  long long bottom = std::min<long long>(static_cast<long long>(y) + height, limitH);
  if (width <= 0 || height <= 0 || right <= left || bottom <= top) return QRect();
  return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

uint32_t* Row(QImage& image, int y) { return reinterpret_cast<uint32_t*>(image.scanLine(y)); }
const uint32_t* Row(const QImage& image, int y) {
  return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}

// The source rectangle as an image of the destination size. Parts of the rectangle outside
// the source picture come out black.
QImage SourceRegion(const QImage& image, int sx, int sy, int sw, int sh, int width, int height) {
  QImage region;
  if (sx == 0 && sy == 0 && sw == image.width() && sh == image.height()) {
    region = image;  // shares the pixels
  } else {
    region = QImage(sw, sh, QImage::Format_RGB32);
    if (region.isNull()) return region;
    region.fill(kOpaque);
    QRect inside = Clip(sx, sy, sw, sh, image.width(), image.height());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      std::memcpy(Row(region, y - sy) + (inside.left() - sx), Row(image, y) + inside.left(),
                  size_t(inside.width()) * 4);
  }
  if (region.width() != width || region.height() != height) {
    region = region.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!region.isNull() && region.format() != QImage::Format_RGB32)
      region = region.convertToFormat(QImage::Format_RGB32);
  }
  return region;
}

// Weight of the destination, 0..256, for a mask channel value 0..255.
inline uint32_t DestinationWeight(uint32_t mask) { return mask + (mask >> 7); }

// One grey for the whole row: red and blue are mixed together in one multiply.
void MixGrey(uint32_t* out, const uint32_t* source, int count, uint32_t maskValue) {
  const uint32_t keep = DestinationWeight(maskValue), take = 256 - keep;
  for (int i = 0; i < count; ++i) {
    const uint32_t s = source[i], d = out[i];
    const uint32_t redBlue = (((s & 0xff00ffu) * take + (d & 0xff00ffu) * keep) >> 8) & 0xff00ffu;
    const uint32_t green = (((s & 0xff00u) * take + (d & 0xff00u) * keep) >> 8) & 0xff00u;
    out[i] = kOpaque | redBlue | green;
  }
}

// Each channel mixed by the same channel of the mask.
void MixMasked(uint32_t* out, const uint32_t* source, const uint32_t* mask, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = source[i], d = out[i], m = mask[i];
    uint32_t result = kOpaque;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t keep = DestinationWeight((m >> shift) & 0xff);
      const uint32_t channel = (((s >> shift) & 0xff) * (256 - keep) + ((d >> shift) & 0xff) * keep) >> 8;
      result |= channel << shift;
    }
    out[i] = result;
  }
}

// Draws the source picture's pixels unscaled into the visible rectangle of `target`, the
// source's (sourceX, sourceY) landing at (x, y): a picture still holding its frame converts only
// the part that lands. Parts outside the source come out black; a grey mask mixes by its grey.
void DrawUnscaled(QImage& target, FrameWorkspace& workspace, const Picture& source, QRect visible, QPoint at,
                  QPoint from, uint32_t maskGrey) {
  const QPoint offset = from - at;
  const QRect needed = visible.translated(offset) & QRect(0, 0, source.Width(), source.Height());
  // Shallow copies: drawing a picture onto itself reads the pixels as they were.
  const QImage pixels = needed.isEmpty() ? QImage()
                                         : TopLeftPixels(source, needed.right() + 1, needed.bottom() + 1, workspace);
  if (!needed.isEmpty() && pixels.isNull()) return;
  const int columns = visible.width();
  std::vector<uint32_t> line;
  for (int row = visible.top(); row <= visible.bottom(); ++row) {
    const int sourceRow = row + offset.y();
    const uint32_t* in = nullptr;
    if (needed.left() == visible.left() + offset.x() && needed.width() == columns && sourceRow >= needed.top() &&
        sourceRow <= needed.bottom()) {
      in = Row(pixels, sourceRow) + needed.left();
    } else {
      line.assign(std::size_t(columns), kOpaque);
      if (sourceRow >= needed.top() && sourceRow <= needed.bottom())
        std::memcpy(line.data() + (needed.left() - offset.x() - visible.left()), Row(pixels, sourceRow) + needed.left(),
                    std::size_t(needed.width()) * 4);
      in = line.data();
    }
    uint32_t* out = Row(target, row) + visible.left();
    if (maskGrey != 0)
      MixGrey(out, in, columns, maskGrey);
    else
      std::memcpy(out, in, std::size_t(columns) * 4);
  }
}

// A mask known to be one colour everywhere, read from the fill that made it.
bool UniformColor(const Picture& mask, uint32_t& rgb) {
  const PictureData& data = mask.Data();
  if (data.rgbPending || data.image.isNull() || data.image.cacheKey() != data.uniformKey) return false;
  rgb = data.uniformRgb & 0xffffffu;
  return true;
}

}  // namespace

int Graphics::Width() const { return target_.Width(); }
int Graphics::Height() const { return target_.Height(); }

void Graphics::FillRect(int x, int y, int width, int height) {
  PictureData& data = target_.Data();
  QImage& image = data.WritableRgb();
  QRect area = Clip(x, y, width, height, image.width(), image.height());
  if (area.isEmpty()) return;
  const uint32_t pixel = kOpaque | foreColor_.Rgb();
  if (area == image.rect()) {
    image.fill(pixel);
    data.uniformKey = image.cacheKey();
    data.uniformRgb = pixel;
    return;
  }
  for (int row = area.top(); row <= area.bottom(); ++row)
    std::fill_n(Row(image, row) + area.left(), area.width(), pixel);
}

void Graphics::FillOval(int x, int y, int width, int height) {
  QImage& image = ImageOf(target_);
  if (width <= 0 || height <= 0 || image.isNull()) return;
  QPainter painter(&image);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgb(kOpaque | foreColor_.Rgb()));
  painter.drawEllipse(QRectF(x, y, width, height));
}

void Graphics::DrawPicture(const Picture& source, int x, int y, int width, int height,
                           int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
  if (width == kOwnSize) width = source.Width();
  if (height == kOwnSize) height = source.Height();
  if (sourceWidth == kOwnSize) sourceWidth = source.Width();
  if (sourceHeight == kOwnSize) sourceHeight = source.Height();
  QImage& target = ImageOf(target_);
  QRect visible = Clip(x, y, width, height, target.width(), target.height());
  if (visible.isEmpty() || sourceWidth <= 0 || sourceHeight <= 0) return;
  if (width == sourceWidth && height == sourceHeight) {
    const Picture* mask = source.MaskIfAny();
    uint32_t maskRgb = 0;
    if (mask == nullptr || UniformColor(*mask, maskRgb)) {
      const uint32_t grey = maskRgb & 0xff;
      if (maskRgb == (grey << 16 | grey << 8 | grey)) {
        if (maskRgb == 0xffffffu) return;  // a white mask leaves the destination
        DrawUnscaled(target, WorkspaceOf(target_), source, visible, QPoint(x, y), QPoint(sourceX, sourceY), grey);
        return;
      }
    }
  }

  // Shallow copies: drawing a picture onto itself reads the pixels as they were.
  QImage pixels = SourceRegion(ImageOf(source), sourceX, sourceY, sourceWidth, sourceHeight,
                               width, height);
  if (pixels.isNull()) return;
  const Picture* mask = source.MaskIfAny();
  uint32_t maskRgb = 0;
  bool uniform = mask == nullptr || UniformColor(*mask, maskRgb);
  if (uniform && maskRgb == 0xffffffu) return;  // a white mask leaves the destination
  bool grey = ((maskRgb >> 16) & 0xff) == (maskRgb & 0xff) && ((maskRgb >> 8) & 0xff) == (maskRgb & 0xff);
  QImage maskPixels;
  if (!uniform || !grey) {
    maskPixels = uniform ? QImage(width, height, QImage::Format_RGB32)
                         : SourceRegion(ImageOf(*mask), sourceX, sourceY, sourceWidth,
                                        sourceHeight, width, height);
    if (maskPixels.isNull()) return;
    if (uniform) maskPixels.fill(kOpaque | maskRgb);
  }

  const int columns = visible.width(), left = visible.left() - x;
  for (int row = visible.top(); row <= visible.bottom(); ++row) {
    uint32_t* out = Row(target, row) + visible.left();
    const uint32_t* in = Row(std::as_const(pixels), row - y) + left;
    if (!maskPixels.isNull())
      MixMasked(out, in, Row(std::as_const(maskPixels), row - y) + left, columns);
    else if (maskRgb == 0)
      std::memcpy(out, in, size_t(columns) * 4);
    else
      MixGrey(out, in, columns, maskRgb & 0xff);
  }
}

}  // namespace platform
