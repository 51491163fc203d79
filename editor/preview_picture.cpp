// The preview picture: the current clip's frame at the player's position with the sliders' and
// zoom fields' adjustments, remade only when its inputs differ from what it last showed.
#include <memory>

#include "app/window1.h"
#include "platform/media/movie.h"
#include "platform/core/numbers.h"

namespace {

struct PreviewInputs {
  int32_t brightness = 0, contrast = 0;
  double zoom = 0, zoomx = 0, zoomy = 0;

  bool ZoomActive() const { return zoom > 0 && zoom != 100; }
  bool Active() const { return brightness != 0 || contrast != 0 || ZoomActive(); }
};

bool ShowsAlready(const brightnesscontrastcont& cache, const PreviewInputs& in, const std::string& path) {
  if (path != cache.filepath || cache.contrast != in.contrast || cache.brightness != in.brightness) return false;
  return !in.ZoomActive() || (cache.zoom == in.zoom && cache.zoomx == in.zoomx && cache.zoomy == in.zoomy);
}

void Remember(brightnesscontrastcont& cache, const PreviewInputs& in, const std::string& path) {
  cache.filepath = path;
  cache.contrast = in.contrast;
  cache.brightness = in.brightness;
  cache.zoom = in.zoom;
  cache.zoomx = in.zoomx;
  cache.zoomy = in.zoomy;
}

}  // namespace

// Without a current clip, or without a movie to take the frame from, the preview is left as it
// was: there is no frame to adjust.
void Window1::brightnesscontrastzoomupdate() {
  PreviewInputs in;
  in.brightness = bslider().Value();
  in.contrast = cslider().Value();
  in.zoom = platform::CDbl(zoomf().Text());
  in.zoomx = platform::CDbl(zoomxfield().Text());
  in.zoomy = platform::CDbl(zoomyfield().Text());
  brightnesscontrastcont& cache = *lastbrightnesscontrast;

  if (!in.Active()) {
    cache.filepath.clear();
    Canvas1().SetVisible(false);
    return;
  }
  if (curfile < 0 || std::size_t(curfile) >= fft.size() || !fft[curfile] || !fft[curfile]->f) return;
  const folderitemandPtr clip = fft[curfile];
  const std::string path = clip->f->AbsolutePath();
  if (ShowsAlready(cache, in, path)) return;

  qtp& player = qtp1();
  const platform::MoviePtr movie = player.moviep;
  if (!movie || movie->BaseMovieWidth() < 1 || movie->BaseMovieHeight() < 1) return;
  const double tu = player.Position() * movie->TimeScaleMBS();
  platform::PicturePtr frame;
  if (in.zoom > 100) {
    const platform::MoviePtr fresh = player.ff && player.ff->f ? player.ff->f->OpenAsMovieMBS() : nullptr;
    if (fresh) frame = fresh->MoviePictureFramesMBS(tu);
  } else {
    frame = movie->MoviePictureFramesMBS(tu);
  }
  if (!frame) return;

  folderitemand adjust(clip->f);
  adjust.brightness = in.brightness;
  adjust.contrast = in.contrast;
  adjust.zoomv = in.zoom;
  adjust.zoomx = in.zoomx;
  adjust.zoomy = in.zoomy;
  const platform::PicturePtr adjusted = adjust.brightnesscontrastzoom(frame);
  Remember(cache, in, path);

  canvasand& canvas = Canvas1();
  const double aspect = double(movie->BaseMovieHeight()) / double(movie->BaseMovieWidth());
  canvas.SetBounds(canvas.Left(), player.Top() + player.Height() + 6, player.Width(),
                   platform::DoubleToInt(aspect * player.Width()));
  canvas.Setbackdrop(adjusted);
  canvas.SetVisible(true);
}
