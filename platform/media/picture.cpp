/*
 * Builds colours by clamping components and pictures whose pixels sit in a PictureData: either a
 * Format_RGB32 image or a movie frame whose 32-bit pixels are made on first read. Reads go through
 * Rgb(), which makes pending pixels; writes go through WritableRgb(), which also drops the frame
 * so the image alone is the picture. The Graphics object and the mask are made on first request
 * and owned by the picture.
 */
#include "platform/media/picture.h"

#include <algorithm>
#include <cmath>

#include "platform/media/picture_qt.h"

namespace platform {

Color RGB(int red, int green, int blue) {
  auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return Color{clamp(red), clamp(green), clamp(blue)};
}

Color ColorFromRgb(uint32_t rgb) {
  return Color{uint8_t((rgb >> 16) & 0xff), uint8_t((rgb >> 8) & 0xff), uint8_t(rgb & 0xff)};
}

// Example: hue 0.5, saturation 1, value 1 gives sector 3, f 0, row {p, q, value} = (0, 1, 1), so
// RGB(0, 255, 255).
Color HSV(double hue, double saturation, double value) {
  // Values outside 0..1 (a negative fade amount, say) are held at the nearer end.
  auto unit = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
  hue = unit(hue), saturation = unit(saturation), value = unit(value);
  double sector = hue * 6.0;
  // Hue 1 gives sector 6, which wraps to row 0 (red) like hue 0.
  int index = int(sector) % 6;
  double f = sector - std::floor(sector);
  double p = value * (1 - saturation), q = value * (1 - saturation * f),
         t = value * (1 - saturation * (1 - f));
  double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t},
                      {p, q, value}, {t, p, value}, {value, p, q}};
  auto byte = [](double v) { return int(std::lround(v * 255.0)); };
  return RGB(byte(rgb[index][0]), byte(rgb[index][1]), byte(rgb[index][2]));
}

Picture::Picture(int width, int height) : data_(std::make_unique<PictureData>()) {
  // A negative size becomes 0, giving a null image; the fill makes every pixel opaque black.
  data_->image = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  data_->image.fill(0xff000000u);
}

Picture::Picture(std::unique_ptr<PictureData> data) : data_(std::move(data)) {
  // Pending pixels are made from the frame later, already in Format_RGB32, so only a ready image
  // is converted.
  if (!data_->rgbPending && data_->image.format() != QImage::Format_RGB32)
    data_->image = data_->image.convertToFormat(QImage::Format_RGB32);
}

Picture::~Picture() = default;

int Picture::Width() const { return data_->Width(); }
int Picture::Height() const { return data_->Height(); }

platform::Graphics* Picture::Graphics() {
  if (!graphics_) graphics_ = std::make_unique<platform::Graphics>(*this);
  return graphics_.get();
}

Picture* Picture::Mask(bool create) {
  if (!mask_ && create) {
    // Black covers: a picture with a fresh mask draws as it would without one.
    mask_ = std::make_unique<Picture>(Width(), Height());
    // Records the fresh mask as one known colour, tied to its image's cache key.
    mask_->Data().uniformKey = mask_->Data().image.cacheKey();
    mask_->Data().uniformRgb = 0xff000000u;
  }
  return mask_.get();
}

uint32_t Picture::Pixel(int x, int y) const {
  const QImage& image = data_->Rgb();
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0;
  // The alpha byte is masked off so callers see 0xRRGGBB.
  return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] & 0xffffffu;
}

void Picture::SetPixel(int x, int y, uint32_t rgb) {
  QImage& image = data_->WritableRgb();
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  // Alpha is forced opaque, keeping every pixel 0xffRRGGBB.
  reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = 0xff000000u | (rgb & 0xffffffu);
}

PicturePtr Picture::Copy() const {
  auto data = std::make_unique<PictureData>();
  data->frame = data_->frame;
  data->frameAgain = data_->frameAgain;
  data->rgbPending = data_->rgbPending;
  data->width = data_->width;
  data->height = data_->height;
  // Pending pixels are not copied: the copy shares the frame and makes its own pixels when read.
  if (!data_->rgbPending) data->image = data_->image;
  data->uniformKey = data_->uniformKey;
  data->uniformRgb = data_->uniformRgb;
  return std::make_shared<Picture>(std::move(data));
}

PicturePtr NewPicture(int width, int height, int depth) {
  if (width < 1 || height < 1 || (depth != 32 && depth != 24)) return nullptr;
  auto picture = std::make_shared<Picture>(width, height);
  if (picture->Data().image.isNull()) return nullptr;  // too large to allocate
  return picture;
}

PicturePtr PictureFromImage(const QImage& image) {
  auto data = std::make_unique<PictureData>();
  data->image = image;
  return std::make_shared<Picture>(std::move(data));
}

}  // namespace platform
