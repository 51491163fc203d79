// The step loop: whose turn it is, how long the step plays, from where, and how the clip starts
// move on.
#include <cmath>

#include "app/app.h"
#include "app/window1.h"
#include "engine/module1.h"
#include "engine/render_math.h"
#include "engine/render_session.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/events.h"
#include "platform/numbers.h"

using platform::CDbl;
using platform::DoubleToInt;

// A solid-colour clip counts its frames at the longest plain clip's rate, or at the output
// rate when no plain clip is left to ask.
double RenderSession::SolidClipCountingRate() const {
  if (solidIndex_ < 0 || std::size_t(solidIndex_) >= w_.movs.size()) return outputFrameRate_;
  return Module1::fpsfromtimescale(w_.movs[std::size_t(solidIndex_)]->TimeScaleMBS());
}

void RenderSession::ShowProgress() {
  if (platform::Ticks() - progressMark_ <= 120) return;
  progressMark_ = platform::Ticks();
  ShowStatus(platform::Format(framesWritten_ / FieldFrameRate(), "#.#") + " seconds output");
}

void RenderSession::StepLoop() {
  int32_t stepIndex = 0;
  int32_t playing = 0;
  // Wide enough to pass twice the last clip index whatever the number of clips.
  int64_t skipCounter = 0;
  double carry = 0;
  folderitemandPtr outgoingClip;
  platform::MoviePtr outgoingMovie;
  int32_t outgoingEndTime = 0;
  const auto lastClip = int32_t(w_.movs.size()) - 1;

  while (true) {
    App::Instance().exceptional = false;
    if (skipCounter > 2 * int64_t(lastClip)) break;
    // The step list has no entry after its last: the render then ends as if every clip were
    // exhausted.
    if (std::size_t(stepIndex) + 1 >= steps_.size()) break;
    const folderitemandPtr clipHandle = w_.fft.at(std::size_t(playing));
    const platform::MoviePtr movieHandle = w_.movs.at(std::size_t(playing));
    auto& clip = *clipHandle;
    auto& movie = *movieHandle;
    auto& clipStart = clipStarts_.at(std::size_t(playing));
    const double clipDuration = clipDurations_.at(std::size_t(playing));
    const double nextStepLength = steps_[std::size_t(stepIndex) + 1];

    auto cut = render::Quantise(steps_[std::size_t(stepIndex)], carry, outputFrameRate_);
    carry = cut.carry;
    double stepLength = cut.length;
    if (clipDuration - clipStart < stepLength) stepLength = clipDuration - clipStart;
    if (stepLength < render::kExhaustedStep) {
      ++skipCounter;
      playing = render::NextTurn(playing, lastClip);
      // A long run of exhausted clips must still answer the cancel key.
      if (platform::UserCancelled()) break;
      platform::RuntimeBackgroundTask();
      continue;
    }
    skipCounter = 0;
    ++stepIndex;

    const double speed = render::ClipSpeed(clip.gettingthere[0], clip.gettingthere[1], globalSpeed_);
    const double advance = stepLength * speed;
    const double playedFrom = clipStart;
    clipStart += advance;
    for (std::size_t i = 0; i < w_.fft.size(); ++i) {
      if (int32_t(i) != playing && w_.fft[i]->incrementwithothermov) clipStarts_[i] += advance;
      platform::RuntimeBackgroundTask();
    }

    const double clipFrameRate = Module1::fpsfromtimescale(movie.TimeScaleMBS());
    const double countingRate = clip.hasSolidColorNo ? SolidClipCountingRate() : clipFrameRate;
    Step step;
    step.clip = clipHandle;
    step.movie = movieHandle;
    step.outgoingClip = outgoingClip;
    step.outgoingMovie = outgoingMovie;
    step.stepFrames = DoubleToInt(stepLength * countingRate);
    const double fadeFraction = CDbl(w_.haivy().Text()) / 100;
    auto fade = render::FadeLengths(w_.samefadeduration, w_.fadeframessame, fadeFraction, step.stepFrames,
                                    nextStepLength, clipFrameRate);
    step.fadeInFrames = fade.fadeInFrames;
    step.fadeFactor = fade.fadeFactor;
    step.outgoingSampleTime = outgoingMovie ? outgoingEndTime : 0;
    step.sampleTime = render::StepSampleTime(playedFrom, clip.frameduration, clipFrameRate, step.stepFrames,
                                             fade.fadeOutFrames, clip.duration);

    PlayFrames(step);

    outgoingEndTime = step.sampleTime;
    playing = render::NextTurn(playing, lastClip);
    outgoingClip = clipHandle;
    outgoingMovie = movieHandle;
    if (writeFailed_ || platform::UserCancelled()) break;
    ShowProgress();
    platform::RuntimeBackgroundTask();
  }
}
