#include "engine/folderitemand.h"

#include "engine/module1.h"
#include "platform/core/errors.h"
#include "platform/core/numbers.h"

folderitemand::folderitemand(platform::FolderItemPtr file) : f(std::move(file)) {
  if (f == Module1::mon1237()) throw platform::NilObjectException();
  if (auto movie = f->OpenAsMovie()) Durationin(movie->DurationMBS());
}

void folderitemand::Durationin(double d) {
  duration = d;
  duration_hypo = d;
}

platform::PicturePtr folderitemand::getsolidcolor(int32_t w, int32_t h) {
  auto& shared = Module1::solidcolorquicker;
  if (shared == Module1::mon1237() || shared->Width() != w || shared->Height() != h) {
    // A holder of the previous picture keeps it as it was.
    shared = platform::NewPicture(w, h, 32);
  }
  auto& g = platform::Deref(platform::Deref(shared).Graphics());
  g.SetForeColor(solidColor_bath);
  Module1::Fillrectrees(g);
  return shared;
}

std::string folderitemand::name() const { return platform::Deref(f).Name(); }

double folderitemand::gettingtheref(int32_t i) const { return platform::At(gettingthere, i) / 100; }

bool folderitemand::iszoom() const { return zoomv > 0 && zoomv != 100; }

platform::PicturePtr folderitemand::brightnesscontrastzoom(const platform::PicturePtr& pic) const {
  if (brightness == 0 && contrast == 0 && !iszoom()) return pic;
  // Our pictures always have a drawing surface, so the working picture starts as pic itself;
  // every step below gives a new picture and pic is never drawn into.
  platform::PicturePtr working = pic;
  if (brightness != 0) working = platform::Deref(working).ChangeBrightnessAbsoluteMBS(brightness);
  if (contrast != 0) working = platform::Deref(working).ChangeContrastMBS(contrast / 50.0);
  if (iszoom()) working = zoominp(working);
  return working;
}

platform::PicturePtr folderitemand::zoominp(const platform::PicturePtr& pic) const {
  // iszoom() rather than "zoomv <= 0 or 100": a NaN zoom must not reach the rectangle.
  if (!iszoom()) return pic;
  const auto& source = platform::Deref(pic);
  const int32_t w = source.Width(), h = source.Height();
  auto zoomed = platform::NewPicture(w, h, 32);
  const ZoomRect r = ZoomSourceRect(w, h, zoomv, zoomx, zoomy);
  platform::Deref(platform::Deref(zoomed).Graphics())
      .DrawPicture(source, 0, 0, w, h, r.x, r.y, r.width, r.height);
  return zoomed;
}

ZoomRect ZoomSourceRect(int32_t width, int32_t height, double zoomv, double zoomx, double zoomy) {
  double z = zoomv / 100;
  if (z < 1) z = 1;
  const double sw = width / z;
  const double sh = height / z;
  const double sx = (width - sw) * (zoomx / 100);
  const double sy = (height - sh) * (zoomy / 100);
  ZoomRect r;
  r.x = platform::DoubleToInt(sx);
  r.y = platform::DoubleToInt(sy);
  r.width = platform::DoubleToInt(sw);
  r.height = platform::DoubleToInt(sh);
  return r;
}
