// The pixelation: the picture drawn down to a width from a fixed list and back up, or, for a
// picture narrower than that width, its centre drawn up to fill it.
#include <algorithm>
#include <array>

#include "engine/module1.h"
#include "engine/picture_effects.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

using platform::DoubleToInt;
using platform::Picture;

namespace Module1 {

namespace {

constexpr std::array<int32_t, kPixelationWidthCount> kWidths{
    102, 1020, 365, 3656, 26, 266, 2664, 40, 409, 4096, 3112, 31112,
    16,  32,   64,  128,  256, 1088, 1920, 2022, 1011, 750, 700, 550};

std::array<int32_t, kPixelationWidthCount> WidthList(int32_t mode) {
  auto list = kWidths;
  if (mode != 2) return list;
  for (std::size_t i = 0; i < list.size() / 2; ++i) {
    std::swap(list[i], list[list.size() - 1 - i]);
    platform::RuntimeBackgroundTask();
    platform::RuntimeBackgroundTask();
  }
  return list;
}

// The width of this call, mixed with the remembered one as the mode asks.
double TargetWidth(int32_t mode) {
  const auto list = WidthList(mode);
  if (pixelsc_posint < 0 || pixelsc_posint >= kPixelationWidthCount) pixelsc_posint = 0;
  const double current = list[std::size_t(pixelsc_posint)];
  const double next = pixelsc_posint == kPixelationWidthCount - 1 ? list[0] : list[std::size_t(pixelsc_posint) + 1];
  double w = current * (1 - pixelsc_pos_float) + next * pixelsc_pos_float;
  if (!fixyou820) {
    if (mode == 2) w = w * 0.2 + v3prev * 0.91;
    if (mode == 0) v3prev = w;
    return w;
  }
  if (mode != 2) return w;
  if (v3prev == 0) {
    v3prev = w;
  } else {
    v3prev = shiftkeydownwhenstarted ? w * 0.1 + v3prev * 0.91 : w * 0.03 + v3prev * 0.984;
  }
  return v3prev;
}

void Advance() {
  pixelsc_pos_float += pixelsc_pos_float_speed;
  if (pixelsc_pos_float <= 1) return;
  pixelsc_pos_float -= 1;
  if (++pixelsc_posint > kPixelationWidthCount - 1) pixelsc_posint = 0;
}

}  // namespace

void pixelsimplecomplex630ke(Picture& pic, int32_t mode) {
  const double w = TargetWidth(mode);
  const int W = pic.Width();
  const int H = pic.Height();
  // A size below one pixel would give no scratch picture: one pixel is the smallest.
  const int targetW = std::max(DoubleToInt(w), 1);
  const int targetH = std::max(DoubleToInt(double(H) / W * targetW), 1);
  // Remade only when narrower or lower than the picture: a kept scratch picture smaller than
  // the target size is drawn into as far as it reaches.
  const bool remake = !pixelsctemp || pixelsctemp->Width() < W || pixelsctemp->Height() < H;
  if (remake) pixelsctemp = platform::NewPicture(targetW, targetH, 32);
  if (pixelsctemp) {
    Picture& scratch = *pixelsctemp;
    if (W < targetW) {
      const int ox = DoubleToInt(((targetW - W) / 2.0) * (double(W) / targetW));
      const int oy = DoubleToInt(((targetH - H) / 2.0) * (double(H) / targetH));
      const int sw = std::max(DoubleToInt(double(W) / targetW * W), 1);
      const int sh = std::max(DoubleToInt(double(H) / targetH * H), 1);
      const bool intoOwnSize = fixyou820 && !shiftkeydownwhenstarted;
      scratch.Graphics()->DrawPicture(pic, 0, 0, intoOwnSize ? W : targetW, intoOwnSize ? H : targetH, ox, oy, sw,
                                      sh);
    } else {
      scratch.Graphics()->DrawPicture(pic, 0, 0, targetW, targetH, 0, 0, W, H);
    }
    pic.Graphics()->DrawPicture(scratch, 0, 0, W, H, 0, 0, targetW, targetH);
  }
  Advance();
}

}  // namespace Module1
