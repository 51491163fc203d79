// Render preparation: every clip's movie opened afresh, unusable clips dropped, a world and a
// frame duration for each, and the longest plain clip found.
#include "app/window1.h"
#include "engine/render_preparation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"

using platform::Movie;

FrameDurationProbe ProbeFrameDuration(const Movie& movie) {
  FrameDurationProbe result;
  int32_t time = 1;
  int32_t duration = 0;
  // Each call moves time on to the next interesting video time; if either call finds none, the
  // probe reports a frameduration of 0.
  if (!movie.NextInterestingVideoTimeMBS(time, duration)) return result;
  const int32_t t0 = time;
  if (!movie.NextInterestingVideoTimeMBS(time, duration)) return result;
  // A repeated time means the second sample sits at the first; the probe asks again from one unit
  // later and flags timestep.
  if (time == t0) {
    time = t0 + 1;
    result.timestep = 1;
    movie.NextInterestingVideoTimeMBS(time, duration);
  }
  // The gap between the two samples is one frame, e.g. samples at 100 and 140 give 40.
  result.frameduration = double(time) - double(t0);
  return result;
}

int32_t LongestPlainClipIndex(const std::vector<folderitemandPtr>& clips) {
  double longest = 0.0;
  int32_t index = -1;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const auto& clip = clips[i];
    // Starting longest at 0 with a strict comparison is what excludes zero-length clips and keeps
    // the first of equal ones.
    if (!clip->hasSolidColorNo && clip->duration > longest) {
      longest = clip->duration;
      index = int32_t(i);
    }
    platform::RuntimeBackgroundTask();
  }
  return index;
}

namespace {

// Opens the clip's movie and binds it to a new world; none when the file is no movie.
platform::MoviePtr OpenClip(folderitemand& clip) {
  auto movie = clip.f->OpenAsMovieMBS();
  if (!movie) return nullptr;
  // The world takes the movie's base size at 32 bits; if NewGWorld fails, the movie is still
  // returned and kept, just not bound.
  clip.Durationin(movie->DurationMBS());
  clip.gw = std::make_shared<platform::GWorldMBS>();
  if (clip.gw->NewGWorld(movie->BaseMovieWidth(), movie->BaseMovieHeight(), 32))
    movie->ShowMovieGWorldMBS(clip.gw->Handle());
  auto probe = ProbeFrameDuration(*movie);
  clip.frameduration = probe.frameduration;
  clip.timestep = probe.timestep;
  return movie;
}

}  // namespace

int32_t Window1::beforethisfunction() {
  movs.clear();
  // Walks backwards so erasing a clip does not shift indexes still to visit; inserting at the
  // front keeps movs in fft order, so movs[i] is fft[i]'s movie.
  for (auto i = int64_t(fft.size()) - 1; i >= 0; --i) {
    auto movie = OpenClip(*fft[std::size_t(i)]);
    if (!movie) fft.erase(fft.begin() + i);
    else movs.insert(movs.begin(), movie);
    platform::RuntimeBackgroundTask();
  }
  if (movs.empty()) {
    platform::MsgBox("MsgBox 'movs.ubound equals minus one. stopping'");
    return 1;
  }
  int32_t longest = LongestPlainClipIndex(fft);
  // With only solid colours there is no reference length: preparation succeeds and duration_hypo
  // is left untouched.
  if (longest < 0) return 0;
  maxduration_notsolidcolor_indexnumber = longest;
  const double longestDuration = fft[std::size_t(longest)]->duration;
  for (auto& clip : fft) {
    // Solid colours borrow the longest plain clip's duration as their hypothetical length.
    if (clip->hasSolidColorNo) clip->duration_hypo = longestDuration;
    platform::RuntimeBackgroundTask();
  }
  return 0;
}
