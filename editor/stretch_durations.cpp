// "Stretch Durations": every clip's second gettingthere from the clips' remaining durations,
// the longest getting 100, softened by the amount in "Cancel after num frames:".
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/window1.h"
#include "platform/ui/events.h"
#include "platform/media/movie.h"
#include "platform/core/numbers.h"

namespace {

// The clip's movie duration (read afresh from its file) less its file start, per unit of its
// first gettingthere; none when the file no longer opens as a movie.
std::optional<double> RemainingDuration(const folderitemand& clip) {
  const platform::MoviePtr movie = clip.f ? clip.f->OpenAsMovie() : nullptr;
  if (!movie) return std::nullopt;
  double d = movie->DurationMBS() - clip.startTime;
  if (clip.gettingthere[0] > 0) d = d / (clip.gettingthere[0] / 100);
  return d;
}

// w = 1 - s for the amount s in percent; a number above 100 is the field's frame limit, not an
// amount, and counts as 0. Amounts below 0 are taken as they are.
double StretchWeight(const std::string& amountText) {
  double s = platform::CDbl(amountText);
  if (s <= 100)
    s = s / 100;
  else
    s = 0;
  return 1 - s;
}

struct Measured {
  folderitemandPtr clip;
  std::optional<double> remaining;
};

}  // namespace

void Window1::BevelButton5_Action(platform::BevelButton&) {
  // Each duration stays with the clip it was measured for: the background task lets events run,
  // and one of them may change the list between the two passes.
  std::vector<Measured> measured;
  double maximum = 0;
  for (size_t i = 0; i < fft.size(); ++i) {
    Measured m{fft[i], RemainingDuration(*fft[i])};
    if (m.remaining && maximum < *m.remaining) maximum = *m.remaining;
    measured.push_back(std::move(m));
    platform::RuntimeBackgroundTask();
  }
  // With no material left anywhere there is no share to take: leave every clip as it was.
  if (!(maximum > 0) || !std::isfinite(maximum)) return;

  const double w = StretchWeight(ruutukentta().Text());
  for (const Measured& m : measured) {
    // A clip whose movie no longer opens has no duration to share; the render drops it anyway.
    if (m.remaining) m.clip->gettingthere[1] = 100 * (*m.remaining / maximum * w + (1 - w));
    fileeditupdateinformationtofewplaces();
    platform::RuntimeBackgroundTask();
  }
}
