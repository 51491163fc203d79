// The one redraw of the clip editor: every field brought in line with the current clip, the
// preview player loaded with it, and "Scale Mov frames to output size" checked once the editor
// has shown movies of two different widths.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/window1.h"
#include "editor/clip_list_index.h"
#include "engine/module1.h"
#include "platform/core/numbers.h"

namespace {

// A plain assignment that always reaches the field's change handler, also when the field
// already shows that text, so the value shown is the value stored.
void AssignRaising(textFieldand& field, const std::string& text) {
  if (field.Text() == text)
    field.Event_TextChange();
  else
    field.SetText(text);
}

std::string FrameRateText(double rate) {
  const bool whole = std::abs(rate - std::round(rate)) < 0.01;
  return platform::Format(rate, whole ? "##" : "#.##");
}

// The size-and-rate label, and the width rule of "Scale Mov frames to output size".
void ShowMovieSizeAndRate(Window1& w, const platform::Movie& movie) {
  const int width = movie.BaseMovieWidth();
  const int height = movie.BaseMovieHeight();
  const double rate = Module1::fpsfromtimescale(double(movie.TimeScaleMBS()));
  w.filewhfps().SetText(platform::Str(width) + "x" + platform::Str(height) + " @ " + FrameRateText(rate));

  // A sound-only movie counts with its width 0, like any width not seen before.
  std::vector<int32_t>& seen = w.filewidthsforscalingtest;
  if (std::find(seen.begin(), seen.end(), width) != seen.end()) return;
  seen.push_back(width);
  // A plain assignment: the box's own handler sets the module flag the renderer reads.
  if (seen.size() >= 2 && !w.filewidthsforscalingtestcheckedoff) w.CheckBox2().SetValue(true);
}

}  // namespace

void Window1::fileeditupdateinformationtofewplaces() {
  if (fft.empty()) {
    fileeditprinttoscreen().SetText("-");
    return;
  }
  // An index a render left past the end comes back as a step of 0 would bring it.
  curfile = WrappedClipIndex(curfile, fft.size());
  const folderitemandPtr clip = Fftcur();

  std::string label = platform::Str(curfile + 1) + "/" + platform::Str(double(fft.size())) + " " + clip->name();
  if (clip->hasSolidColorNo) label = "**" + label;
  fileeditprinttoscreen().SetText(label);

  gettingthereforfile(0).Texta(platform::Format(clip->gettingthere[0], "#.##"));
  gettingthereforfile(1).Texta(platform::Format(clip->gettingthere[1], "#.##"));
  incrementwithotherb().valuea(clip->incrementwithothermov);
  filedurationf().SetText(platform::Format(clip->duration, "#.##"));
  filestartf().SetText(platform::Format(clip->startTime, "#.##"));

  if (qtp1().ff != clip) {
    qtp1().load(clip);
    if (const platform::MoviePtr movie = qtp1().Movie()) ShowMovieSizeAndRate(*this, *movie);
  }

  bslider().valuea(clip->brightness);
  cslider().valuea(clip->contrast);
  // Plain assignments: their change handlers store the shown whole numbers back into the clip.
  AssignRaising(zoomf(), platform::Format(clip->zoomv, "#"));
  AssignRaising(zoomxfield(), platform::Format(clip->zoomx, "#"));
  AssignRaising(zoomyfield(), platform::Format(clip->zoomy, "#"));

  brightnesscontrastzoomupdate();

  mycolor101didsee().SetFillColor(clip->hasSolidColorNo ? clip->solidColor_bath : platform::Color{});
  mycolor101didsee().SetEnabled(clip->hasSolidColorNo);
}
