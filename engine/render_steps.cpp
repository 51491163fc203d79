// The step loop: whose turn it is, how long the step plays, from where, and how the clip starts
// move on.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/app.h"
#include "app/window1.h"
#include "engine/module1.h"
#include "engine/render_math.h"
#include "engine/render_session.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

using platform::CDbl;

// A solid-colour clip counts its frames at the longest plain clip's rate, or at the output
// rate when no plain clip is left to ask.
double RenderSession::SolidClipCountingRate(bool live) const {
  if (solidIndex_ < 0 || std::size_t(solidIndex_) >= w_.movs.size()) return outputFrameRate_;
  return ClipFrameRate(*w_.movs[std::size_t(solidIndex_)], live);
}

double RenderSession::ClipFrameRate(const platform::Movie& movie, bool live) {
  return live ? Module1::fpsfromtimescale(movie.TimeScaleMBS()) : Module1::QuietFrameRate(movie.TimeScaleMBS());
}

void RenderSession::ShowProgress() {
  if (platform::Ticks() - progressMark_ <= 120) return;
  progressMark_ = platform::Ticks();
  ShowStatus(platform::Format(framesWritten_ / FieldFrameRate(), "#.#") + " seconds output");
}

// The next step to play from `state`, moving the state past it and past the exhausted clips
// before it; none when the render ends. A live plan also keeps the cancel key and the event loop
// answered; a look ahead touches nothing but its own copies.
std::optional<RenderSession::Step> RenderSession::PlanStep(LoopState& state, std::vector<double>& clipStarts,
                                                          bool live) {
  const auto lastClip = int32_t(w_.movs.size()) - 1;
  while (true) {
    if (live) App::Instance().exceptional = false;
    if (state.skipCounter > 2 * int64_t(lastClip)) return std::nullopt;
    // The step list has no entry after its last: the render then ends as if every clip were
    // exhausted.
    if (std::size_t(state.stepIndex) + 1 >= steps_.size()) return std::nullopt;
    const auto index = std::size_t(state.playing);
    // Tables changed under a look ahead (an error path) are the live plan's to report.
    if (!live && (index >= w_.fft.size() || index >= clipStarts.size() || index >= clipDurations_.size() ||
                  !w_.fft[index] || !w_.movs[index]))
      return std::nullopt;
    const folderitemandPtr clipHandle = w_.fft.at(index);
    const platform::MoviePtr movieHandle = w_.movs.at(index);
    auto& clip = *clipHandle;
    auto& movie = *movieHandle;
    auto& clipStart = clipStarts.at(index);
    const double clipDuration = clipDurations_.at(index);
    const double nextStepLength = steps_[std::size_t(state.stepIndex) + 1];

    auto cut = render::Quantise(steps_[std::size_t(state.stepIndex)], state.carry, outputFrameRate_);
    state.carry = cut.carry;
    double stepLength = cut.length;
    if (clipDuration - clipStart < stepLength) stepLength = clipDuration - clipStart;
    if (stepLength < render::kExhaustedStep) {
      ++state.skipCounter;
      state.playing = render::NextTurn(state.playing, lastClip);
      // A long run of exhausted clips must still answer the cancel key.
      if (live && platform::UserCancelled()) return std::nullopt;
      if (live) platform::RuntimeBackgroundTask();
      continue;
    }
    state.skipCounter = 0;
    ++state.stepIndex;

    const double speed = render::ClipSpeed(clip.gettingthere[0], clip.gettingthere[1], globalSpeed_);
    const double advance = stepLength * speed;
    const double playedFrom = clipStart;
    clipStart += advance;
    for (std::size_t i = 0; i < w_.fft.size() && i < clipStarts.size(); ++i) {
      if (i != index && w_.fft[i]->incrementwithothermov) clipStarts[i] += advance;
      if (live) platform::RuntimeBackgroundTask();
    }

    const double clipFrameRate = ClipFrameRate(movie, live);
    const double countingRate = clip.hasSolidColorNo ? SolidClipCountingRate(live) : clipFrameRate;
    Step step;
    step.clip = clipHandle;
    step.movie = movieHandle;
    step.stepFrames = render::StepFrames(stepLength, countingRate);
    const double fadeFraction = CDbl(w_.haivy().Text()) / 100;
    auto fade = render::FadeLengths(w_.samefadeduration, w_.fadeframessame, fadeFraction, step.stepFrames,
                                    nextStepLength, clipFrameRate);
    step.fadeInFrames = fade.fadeInFrames;
    step.fadeFactor = fade.fadeFactor;
    step.sampleTime = render::StepSampleTime(playedFrom, clip.frameduration, clipFrameRate, step.stepFrames,
                                             fade.fadeOutFrames, clip.duration);
    state.playing = render::NextTurn(state.playing, lastClip);
    return step;
  }
}

// While this step's frames are encoded, the next steps' clips decode their first frames when
// they are not kept: a turn that starts with a seek then need not stall the encoder. Up to three
// steps ahead, as a clip slow to decode needs more than a step to catch up to its in-point; as
// many clips as keep one of the layer's places free, so that no prepared or playing clip's
// frames make room for another's.
void RenderSession::PrepareNextSteps(const LoopState& state, const Step& playing) {
  constexpr int kStepsAhead = 3;
  const auto placesUsable = std::size_t(std::max(platform::MoviesKeptAtOnce() - 1, 0));
  std::vector<const platform::Movie*> inPlay{playing.movie.get()};
  if (playing.outgoingMovie) inPlay.push_back(playing.outgoingMovie.get());
  LoopState ahead = state;
  std::vector<double> clipStarts = clipStarts_;
  std::vector<Step> steps;
  std::vector<std::optional<Step>> nextTurns;
  std::size_t decodedAtOwnSize = inPlay.size();
  folderitemandPtr outgoingClip = playing.clip;
  platform::MoviePtr outgoingMovie = playing.movie;
  for (int i = 0; i < kStepsAhead && decodedAtOwnSize < placesUsable; ++i) {
    auto next = PlanStep(ahead, clipStarts, false);
    if (!next) break;
    // Each fades in from the step before it, as the step loop will play it.
    next->outgoingClip = std::exchange(outgoingClip, next->clip);
    next->outgoingMovie = std::exchange(outgoingMovie, next->movie);
    if (next->clip->hasSolidColorNo || std::count(inPlay.begin(), inPlay.end(), next->movie.get())) continue;
    inPlay.push_back(next->movie.get());
    // A turn made ahead at the output size holds no frame or decoder of the movie's own size.
    const MadeAhead made = TurnsMadeAhead(*next->clip, *next->movie, currentScaleBuffer_.get());
    if (made == MadeAhead::kNot) ++decodedAtOwnSize;
    // A turn drawn at its own size makes the frames its clip's next turn shows again in both forms.
    nextTurns.push_back(made == MadeAhead::kOwnSize ? PlanNextTurn(*next, ahead, clipStarts) : std::nullopt);
    steps.push_back(std::move(*next));
  }
  // The nearest turn last: it is then the most recently used of the clips waiting, the last to
  // give back its frames when memory runs short.
  for (std::size_t i = steps.size(); i-- > 0;) PrepareFirstFrame(steps[i], nextTurns[i] ? &*nextTurns[i] : nullptr);
}

std::optional<RenderSession::Step> RenderSession::PlanNextTurn(const Step& step, LoopState state,
                                                                std::vector<double> clipStarts) {
  // A round of a few clips: in a longer one the frames kept for the clip's next turn would have
  // made room for the other clips' long before it.
  constexpr int kMostSteps = 16;
  platform::MoviePtr outgoing = step.movie;
  folderitemandPtr outgoingClip = step.clip;
  for (int i = 0; i < kMostSteps; ++i) {
    auto next = PlanStep(state, clipStarts, false);
    if (!next) return std::nullopt;
    next->outgoingClip = std::exchange(outgoingClip, next->clip);
    next->outgoingMovie = std::exchange(outgoing, next->movie);
    if (next->movie == step.movie) return next;
  }
  return std::nullopt;
}

void RenderSession::StepLoop() {
  LoopState state;
  folderitemandPtr outgoingClip;
  platform::MoviePtr outgoingMovie;
  int32_t outgoingEndTime = 0;

  while (auto planned = PlanStep(state, clipStarts_, true)) {
    Step& step = *planned;
    step.outgoingClip = outgoingClip;
    step.outgoingMovie = outgoingMovie;
    step.outgoingSampleTime = outgoingMovie ? outgoingEndTime : 0;
    NoteShownAgain(step, state);
    PrepareNextSteps(state, step);
    PlayFrames(step);

    outgoingEndTime = step.sampleTime;
    outgoingClip = step.clip;
    outgoingMovie = step.movie;
    if (writeFailed_ || platform::UserCancelled()) break;
    ShowProgress();
    platform::RuntimeBackgroundTask();
  }
}
