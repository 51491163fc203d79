// The earlier renderer's set-up, step loop and closing; its frame loop is in
// earlier_renderer_frames.cpp.
#include "engine/earlier_renderer.h"

#include "app/app.h"
#include "app/window1.h"
#include "engine/module1.h"
#include "engine/render_math.h"
#include "engine/render_preparation.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

using platform::CDbl;
using platform::DoubleToInt;
using platform::MsgBox;

namespace {

constexpr int kClosingBeeps = 20;
constexpr double kMirrorNearEnd = 0.2;  // seconds: a mirrored start this close to the end plays from 0

}  // namespace

void EarlierRenderer::Run() {
  if (!SetUp()) return;
  StepLoop();
  CloseOutput();
  if (ReportWriteFailure()) return;
  for (int i = 0; i < kClosingBeeps; ++i) platform::Beep();
  MsgBox("I CAN'T BUILD THERE");
}

bool EarlierRenderer::SetUp() {
  if (w_.beforethisfunction() != 0) {
    MsgBox("beforethisfunction did not return 0. sotpping");
    return false;
  }
  Module1::shiftkeydownwhenstarted = platform::ShiftKeyDown();
  if (Module1::shiftkeydownwhenstarted) MsgBox("shiftkeydownwhenstarted! resampling bug fixed for good");
  std::array<std::string, 4> fields;
  for (int i = 0; i < 4; ++i) fields[std::size_t(i)] = w_.passf(i).Text();
  playLengths_ = render::PlayLengths(fields, [] {});  // long lengths are used without a warning
  if (playLengths_.empty()) {
    MsgBox("Msgbox no lengths set to the fields as econds. stopping");
    return false;
  }
  steps_ = render::BuildStepList(playLengths_, [this] { return w_.palindromeb().Value(); });
  if (!OutputSettingsUsable() || !CreateOutputMovie() || !CreateOutputTrack()) return false;
  BuildTracksOfOutputWidth();
  MakeBuffers();
  effects_ = EffectIndex() > 0;
  return true;
}

// Only clips with a track exactly as wide as the output stay; every clip starts at its time 0.
void EarlierRenderer::BuildTracksOfOutputWidth() {
  for (std::size_t i = 0; i < w_.movs.size(); ++i) {
    clipDurations_.push_back(w_.fft.at(i)->duration_hypo);
    platform::RuntimeBackgroundTask();
  }
  clipStarts_.assign(w_.movs.size(), 0.0);
  clipTracks_.assign(w_.movs.size(), nullptr);
  KeepClipsWithTrack([this](const platform::QTTrackMBS& track) { return track.Width() == outputWidth_; });
}

int EarlierRenderer::EffectIndex() const { return w_.popdownmandatory().ListIndex(); }

// A solid-colour clip counts in the longest plain clip's units, or the output's when none is left.
double EarlierRenderer::CountingTimeScale(const folderitemand& clip, const platform::Movie& movie) const {
  if (!clip.hasSolidColorNo) return movie.TimeScaleMBS();
  if (solidIndex_ < 0 || std::size_t(solidIndex_) >= w_.movs.size()) return outputMovie_->TimeScale();
  return w_.movs[std::size_t(solidIndex_)]->TimeScaleMBS();
}

// Without an output video track there is nowhere to insert: the step adds nothing. The movie
// closes the segments into its file at the closing.
void EarlierRenderer::InsertSegment(int32_t playing, double sampleStart, double stepLength, double insertionTime) {
  if (!outputVideoTrack_ && outputMovie_->TrackCountMBS() >= 1) outputVideoTrack_ = outputMovie_->GetTrackIndexMBS(1);
  auto& source = clipTracks_.at(std::size_t(playing));
  if (!outputVideoTrack_ || !source) return;
  source->InsertTrackSegment(*outputVideoTrack_, DoubleToInt(sampleStart), DoubleToInt(stepLength),
                             DoubleToInt(insertionTime));
}

void EarlierRenderer::StepLoop() {
  int32_t stepIndex = 0;
  int32_t playing = 0;
  // Wide enough to pass twice the last clip index whatever the number of clips.
  int64_t skipCounter = 0;
  folderitemandPtr outgoingClip;
  platform::MoviePtr outgoingMovie;
  int32_t outgoingEndTime = 0;
  double insertionTime = 0;
  const auto lastClip = int32_t(w_.movs.size()) - 1;

  while (true) {
    App::Instance().exceptional = false;
    if (skipCounter > 2 * int64_t(lastClip)) break;
    // Every step list entry has been played: the render ends as if the clips were exhausted.
    if (std::size_t(stepIndex) >= steps_.size()) break;
    const folderitemandPtr clip = w_.fft.at(std::size_t(playing));
    const platform::MoviePtr movie = w_.movs.at(std::size_t(playing));
    double& clipStartEntry = clipStarts_.at(std::size_t(playing));
    double clipStart = clipStartEntry;
    const double duration = clipDurations_.at(std::size_t(playing));
    double stepLength = steps_[std::size_t(stepIndex)];
    if (duration - clipStart < stepLength) stepLength = duration - clipStart;
    double sampleStart = clipStart;
    if (w_.isaybackwards().Value()) {
      sampleStart = duration - clipStart;
      if (duration - sampleStart < kMirrorNearEnd) sampleStart = 0;
    }
    if (stepLength < render::kExhaustedStep) {
      ++skipCounter;
      playing = render::NextTurn(playing, lastClip);
      // A long run of exhausted clips must still answer the cancel key.
      if (platform::UserCancelled()) break;
      platform::RuntimeBackgroundTask();
      continue;
    }
    skipCounter = 0;
    if (Module1::COMBIN00DOT29) {
      clipStart = 0;
      stepLength = duration;
      sampleStart = 0;
    }
    ++stepIndex;
    clipStartEntry = clipStart + stepLength * globalSpeed_;

    const double timeScale = CountingTimeScale(*clip, *movie);
    sampleStart *= timeScale;
    stepLength *= timeScale;
    const double fadeFactor = 1 / (CDbl(w_.haivy().Text()) / 100);

    // The pictures the frame loop draws into exist only when set-up found the flag set.
    if (Module1::greedsoftensstones && composite_) {
      Played step;
      step.clip = clip;
      step.movie = movie;
      step.outgoingClip = outgoingClip;
      step.outgoingMovie = outgoingMovie;
      step.stepFrames = DoubleToInt(stepLength / 100);
      step.fadeFactor = fadeFactor;
      if (outgoingMovie) step.outgoingSampleTime = outgoingEndTime;
      step.sampleTime = DoubleToInt(sampleStart);
      PlayFrames(step);
      outgoingEndTime = step.sampleTime;
    } else {
      InsertSegment(playing, sampleStart, stepLength, insertionTime);
    }
    insertionTime += (stepLength / movie->TimeScaleMBS()) * outputMovie_->TimeScale();

    playing = render::NextTurn(playing, lastClip);
    outgoingMovie = movie;
    outgoingClip = clip;
    if (writeFailed_ || platform::UserCancelled()) break;
    platform::RuntimeBackgroundTask();
  }
}
