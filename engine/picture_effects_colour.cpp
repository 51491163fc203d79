// The colour effects: a channel mix through two decaying per-pixel accumulators, and a wash
// toward white that starts at the top or, for a dark picture, at the bottom.
#include <algorithm>
#include <memory>

#include "app/window1.h"
#include "engine/module1.h"
#include "engine/picture_effects.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

using platform::DoubleToInt;
using platform::Picture;

namespace Module1 {

namespace {

// Channel orders (0 red, 1 green, 2 blue) picked by a clock value modulo 4.
constexpr int kChannelOrders[4][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}, {1, 2, 0}};

void Channels(uint32_t rgb, float out[3]) {
  out[0] = float((rgb >> 16) & 0xff);
  out[1] = float((rgb >> 8) & 0xff);
  out[2] = float(rgb & 0xff);
}

void Accumulate(Picture& pic, platform::ClockTime now) {
  if (!rgbmp) rgbmp = std::make_shared<rgbm>();
  rgbm& acc = *rgbmp;
  const int* p = kChannelOrders[((now.second % 4) + 4) % 4];
  const int* q = kChannelOrders[((now.minute % 4) + 4) % 4];
  // The accumulators cover 1921 x 1081 pixels; a larger picture keeps its pixels beyond them.
  const int xmax = std::min(pic.Width(), rgbm::kWidth) - 1;
  const int ymax = std::min(pic.Height(), rgbm::kHeight) - 1;
  for (int x = 0; x <= xmax; ++x) {
    for (int y = 0; y <= ymax; ++y) {
      float a[3];
      Channels(pic.Pixel(x, y), a);
      float& first = acc.At(0, x, y);
      float& second = acc.At(1, x, y);
      first = float(first * param_one + a[p[0]] * param_one_i);
      second = float(second * param_one + a[p[1]] * param_one_i);
      float b[3];
      b[q[0]] = first;
      b[q[1]] = second;
      b[q[2]] = (b[q[0]] + b[q[1]]) * 0.5f * 0.5f + a[q[2]] * 0.5f;
      const platform::Color colour =
          rgb_hsv_whocares ? platform::HSV(b[2] / 255.0, b[1] / 255.0, b[0] / 255.0)
                           : platform::RGB(DoubleToInt(b[0]), DoubleToInt(b[1]), DoubleToInt(b[2]));
      pic.SetPixel(x, y, colour.Rgb());
      platform::RuntimeBackgroundTask();
    }
    platform::RuntimeBackgroundTask();
  }
}

// How far along a ramp of `length` rows a pixel `past` rows beyond its start is, 0..1. A ramp
// shorter than one row (pictures under 4 rows) is complete at once.
double Ramp(double past, int32_t length) {
  if (length <= 0) return past > 0 ? 1 : 0;
  return std::min(past / length, 1.0);
}

// Whether the wash starts from the bottom: the blue of sampled top and bottom rows decides.
bool WashFromBottom(const Picture& pic) {
  const int xmax = pic.Width() - 1;
  const int ymax = pic.Height() - 1;
  const int k = DoubleToInt(ymax / 3.0);
  double bottom = 0, top = 0;
  int n = 0;
  for (int x = 0; x <= xmax; x += 2) {
    for (int y = ymax; y >= 2 * k; y -= 5) {
      bottom += pic.Pixel(x, y) & 0xff;
      ++n;
      platform::RuntimeBackgroundTask();
    }
    platform::RuntimeBackgroundTask();
  }
  for (int x = 0; x <= xmax; x += 2) {
    for (int y = 0; y <= k; y += 5) {
      top += pic.Pixel(x, y) & 0xff;
      platform::RuntimeBackgroundTask();
    }
    platform::RuntimeBackgroundTask();
  }
  if (n == 0) return true;  // cannot happen for a picture of one pixel or more
  double product = (top / n / 255) * (bottom / n / 255);
  while (product > 4.38) product -= 4.38;
  return product / 4.38 < 0.2205;
}

void Wash(Picture& pic) {
  const int H = pic.Height();
  const int a = DoubleToInt(H / 4.0);
  const int b = DoubleToInt(H / 4.0 + (H / 60.0) * 4);
  const int c = a;
  const int a6 = DoubleToInt(a * (param_one * 6));
  const int b6 = DoubleToInt(b * (param_one * 6));
  const int c6 = DoubleToInt(c * (param_one * 6));
  const bool mirrored = WashFromBottom(pic);
  const int xmax = pic.Width() - 1;
  const int ymax = H - 1;
  for (int x = 0; x <= xmax; ++x) {
    for (int y = 0; y <= ymax; ++y) {
      const int yy = mirrored ? ymax - y : y;
      const double past = std::max(yy - 4, 0);
      const double u = Ramp(past, a6);
      const double v = Ramp(past, b6);
      double w = Ramp(past, c6);
      if (w > 0.86) w = 1;
      if (w < 0.68) w = 0;
      const uint32_t rgb = pic.Pixel(x, y);
      const double R = (rgb >> 16) & 0xff, G = (rgb >> 8) & 0xff, B = rgb & 0xff;
      const platform::Color colour = platform::RGB(DoubleToInt(R * (1 - u * u) + 255 * u * u),
                                                   DoubleToInt(G * (1 - v) + 255 * v),
                                                   DoubleToInt(B * (1 - w) + 255 * w));
      pic.SetPixel(x, y, colour.Rgb());
      platform::RuntimeBackgroundTask();
    }
    platform::RuntimeBackgroundTask();
  }
}

}  // namespace

void lowsmiddlestrebles_ornot(Picture& pic, int listIndex, platform::ClockTime now) {
  if (listIndex == 3) Accumulate(pic, now);
  if (listIndex == 2) Wash(pic);
}

void lowsmiddlestrebles_ornot(Picture& pic) {
  lowsmiddlestrebles_ornot(pic, Window1::Instance().popdownmandatory().ListIndex(), platform::Now());
}

}  // namespace Module1
