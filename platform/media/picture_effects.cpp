// Brightness and contrast: one 256-entry table per call, applied to every channel.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/media/picture.h"
#include "platform/media/picture_qt.h"

namespace platform {

namespace {

using Table = std::array<uint8_t, 256>;

template <class Curve>
Table MakeTable(Curve curve) {
  Table table{};
  for (int i = 0; i < 256; ++i)
    table[size_t(i)] = uint8_t(std::clamp<long>(std::lround(curve(double(i))), 0, 255));
  return table;
}

PicturePtr Apply(const QImage& image, const Table& table) {
  auto data = std::make_unique<PictureData>();
  data->image = QImage(image.size(), QImage::Format_RGB32);
  if (data->image.isNull() && !image.isNull()) return nullptr;
  for (int y = 0; y < image.height(); ++y) {
    const uint32_t* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    uint32_t* out = reinterpret_cast<uint32_t*>(data->image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t p = in[x];
      out[x] = 0xff000000u | (uint32_t(table[(p >> 16) & 0xff]) << 16) |
               (uint32_t(table[(p >> 8) & 0xff]) << 8) | table[p & 0xff];
    }
  }
  return std::make_shared<Picture>(std::move(data));
}

double Finite(double amount) { return std::isfinite(amount) ? amount : 0.0; }

}  // namespace

// amount -100..100 shifts every channel by amount x 2.55 (100 turns everything white).
PicturePtr Picture::ChangeBrightnessAbsoluteMBS(double amount) const {
  const double shift = Finite(amount) * 2.55;
  return Apply(data_->Rgb(), MakeTable([shift](double v) { return v + shift; }));
}

// amount 0..2 stretches the channels away from mid-grey by 1 + amount; amount 0..-2 flattens
// them toward it by 1 + amount / 2, so -2 gives a flat grey.
PicturePtr Picture::ChangeContrastMBS(double amount) const {
  amount = Finite(amount);
  const double factor = std::max(0.0, amount >= 0 ? 1 + amount : 1 + amount / 2);
  return Apply(data_->Rgb(), MakeTable([factor](double v) { return (v - 128) * factor + 128; }));
}

}  // namespace platform
