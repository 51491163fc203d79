// The render sequence and its set-up stages; the step and frame loops are in render_steps.cpp
// and render_frames.cpp.
#include "engine/render_session.h"

#include <algorithm>

#include <cmath>

#include "app/app.h"
#include "app/window1.h"
#include "engine/module1.h"
#include "engine/render_math.h"
#include "engine/render_preparation.h"
#include "platform/ui/dialogs.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/ui/events.h"
#include "platform/media/frame_bound.h"
#include "platform/media/movie.h"
#include "platform/core/numbers.h"

using platform::CDbl;
using platform::DoubleToInt;
using platform::MsgBox;
using platform::Val;

namespace {

// Side limit checked before the platform's own frame-size test.
constexpr int32_t kLargestOutputSide = 16384;

std::string OutputTooLargeText(int32_t width, int32_t height) {
  // The message quotes the platform's limits rather than kLargestOutputSide.
  const std::string side = std::to_string(platform::LargestOutputSide());
  return "The output size " + std::to_string(width) + " x " + std::to_string(height) +
         " is too large: the largest is " + side + " x " + side + ", or another shape of at most " +
         std::to_string(platform::LargestOutputPixels()) + " pixels with the width counted up to a multiple of " +
         std::to_string(platform::kFrameWidthStep) + ". The render was not started.";
}

}  // namespace

RenderSession::RenderSession(Window1& window) : w_(window) {}

// The track closes before the movie is released, so whatever ended the render the frames
// written stay playable. The clips' decoders and frames are given back at once.
RenderSession::~RenderSession() {
  if (track_) track_->CloseTrack();
  if (outputMovie_) outputMovie_->Close();
  platform::ReleaseIdleMovieFrames();
}

void RenderSession::ShowStatus(const std::string& text) {
  w_.processlabel().SetText(text);
  w_.processlabel().Refresh(true);
}

// The stages run in a fixed order, each needing the last: preparation fills movs and fft, the play
// lengths feed the step list, and the checked rate and size shape the movie and track. The clip
// tables and buffers must exist before StepLoop. A stage returning false stops the run, and the
// destructor releases whatever was made.
void RenderSession::Run() {
  // Preparation returns nonzero only after showing its own message, so the user sees two boxes.
  if (w_.beforethisfunction() != 0) {
    MsgBox("beforethisfunction did not return 0. sotpping");
    return;
  }
  ShowStatus("Started...");
  Module1::shiftkeydownwhenstarted = platform::ShiftKeyDown();
  if (Module1::shiftkeydownwhenstarted) MsgBox("shiftkeydownwhenstarted! resampling bug fixed for good");
  // A negative count is clamped to 0; samefadeduration is on exactly when a positive frame count
  // is set.
  w_.fadeframessame = DoubleToInt(std::max(Val(w_.haivy1().Text()), 0.0));
  w_.samefadeduration = w_.fadeframessame > 0;
  if (!ReadPlayLengths()) return;
  // playLengths_ is non-empty here, and the step list exists before any output setting is checked
  // or any file made.
  steps_ = render::BuildStepList(playLengths_, [this] { return w_.palindromeb().Value(); });
  if (!OutputSettingsUsable()) return;
  if (!CreateOutputMovie()) return;
  if (!CreateOutputTrack()) return;
  BuildClipTables();
  MakeBuffers();
  StepLoop();
  CloseOutput();
  Finish();
}

bool RenderSession::ReadPlayLengths() {
  std::array<std::string, 4> fields;
  for (int i = 0; i < 4; ++i) fields[std::size_t(i)] = w_.passf(i).Text();
  // The box appears once for each field above 1000 seconds.
  playLengths_ = render::PlayLengths(fields, [] { MsgBox("Msgbox 1/4p length is over 1000 seconds!"); });
  progressMark_ = platform::Ticks();
  if (!playLengths_.empty()) return true;
  MsgBox("Msgbox no lengths set to the fields as econds. stopping");
  return false;
}

// A frame rate or size that gives no movie stops the render before any file is made.
bool RenderSession::OutputSettingsUsable() {
  outputFrameRate_ = CDbl(w_.fpsfield().Text());
  // 100 time units per frame; a rate whose scale converts below 1 (e.g. 0.004 fps) is refused, as
  // are non-finite, non-positive and above-a-million rates.
  const int32_t timeScale = DoubleToInt(outputFrameRate_ * 100);
  if (!std::isfinite(outputFrameRate_) || !(outputFrameRate_ > 0) || timeScale < 1 ||
      outputFrameRate_ > 1e6) {
    MsgBox("The FPS field needs a frame rate above 0 (for example 25). The render was not started.");
    return false;
  }
  outputWidth_ = DoubleToInt(Val(w_.wwfield().Text()));
  outputHeight_ = DoubleToInt(Val(w_.HField().Text()));
  // Only a zero width selects the default; a width with a zero height still fails the range check
  // below.
  if (outputWidth_ == 0) {
    outputWidth_ = 1024;
    outputHeight_ = 768;
  }
  if (outputWidth_ < 1 || outputHeight_ < 1 || outputWidth_ > kLargestOutputSide ||
      outputHeight_ > kLargestOutputSide) {
    MsgBox("The output width and height must be between 1 and 16384 (an empty width gives 1024 x 768). "
           "The render was not started.");
    return false;
  }
  // The output is read back (the earlier renderer's segment edits): a frame no movie may have
  // would be written, then refused.
  if (!platform::OutputFrameFits(outputWidth_, outputHeight_)) {
    MsgBox(OutputTooLargeText(outputWidth_, outputHeight_));
    return false;
  }
  return true;
}

bool RenderSession::CreateOutputMovie() {
  outputFolder_ = Module1::SelectFolderiremember();
  // The chooser is offered a second time if the first returns nothing; a second empty answer ends
  // the render without a message.
  if (!outputFolder_) outputFolder_ = Module1::SelectFolderiremember();
  if (!outputFolder_) return false;
  // Both names are made in the chosen folder, but only the first gets a movie here.
  outputFile_ = Module1::Childfamilymadness1253(outputFolder_, "kovrel_output.mov");
  secondOutputName_ = Module1::Childfamilymadness1253(outputFolder_, "kovrel_output the with.mov");
  // A null file and a failed CreateMovie end in the same message.
  if (outputFile_) outputMovie_ = outputFile_->CreateMovie();
  if (!outputMovie_) {
    MsgBox("Msgbox outputmov=NIL, cancel");
    return false;
  }
  return true;
}

namespace {

// The sample picture for the compression dialog is a random-coloured rectangle inset 16 pixels at
// left and top, plus an oval of random size whose origin can lie up to 100 pixels left of the
// picture.
platform::PicturePtr MakeCompressionPreview(int32_t width, int32_t height) {
  auto picture = platform::NewPicture(width, height, 32);
  auto& g = platform::Deref(picture->Graphics());
  auto randomColour = [] {
    double hue = platform::Rnd();
    double saturation = platform::Rnd();
    double value = platform::Rnd();
    return platform::HSV(hue, saturation, value);
  };
  g.SetForeColor(randomColour());
  g.FillRect(16, 16, width - 32, height - 64);
  g.SetForeColor(randomColour());
  int32_t x = DoubleToInt(platform::Rnd() * width - 100);
  int32_t y = DoubleToInt(platform::Rnd() * height - 128);
  int32_t ovalWidth = DoubleToInt(platform::Rnd() * 256 + 64);
  int32_t ovalHeight = DoubleToInt(platform::Rnd() * 512 + 32);
  g.FillOval(x, y, ovalWidth, ovalHeight);
  return picture;
}

}  // namespace

bool RenderSession::CreateOutputTrack() {
  // E.g. 25 fps gives a time scale of 2500, matching the 100 units per frame checked earlier.
  outputMovie_->SetTimeScale(DoubleToInt(outputFrameRate_ * 100));
  track_ = std::make_unique<platform::QTPictureMovieTrackMBS>();
  previewPicture_ = MakeCompressionPreview(outputWidth_, outputHeight_);
  track_->RequestSettingsDialog(previewPicture_.get());
  // In seconds: 0.04 at 25 fps.
  track_->FrameDuration = 1 / outputFrameRate_;
  track_->Depth = 24;
  // Hidden mode is the opposite of greedsoftensstones, the same flag that makes MakeBuffers create
  // the composite.
  hiddenMode_ = !Module1::greedsoftensstones;
  if (!track_->CreateTrack(*outputMovie_, outputWidth_, outputHeight_)) return true;
  auto& g = platform::Deref(previewPicture_->Graphics());
  g.SetForeColor(platform::ColorFromRgb(0x000000));
  g.FillRect(0, 0, outputWidth_, outputHeight_);
  // The preview, now black, becomes the first frame hidden mode writes.
  return hiddenMode_ ? HiddenModeSetup() : true;
}

// Writes the black frame, commits and closes the movie, then reopens the file editable. A first
// track of the output width confirms the track was really written. outputMovie_ becomes the
// reopened movie, which the destructor closes later.
bool RenderSession::HiddenModeSetup() {
  track_->AddPicture(*previewPicture_);
  track_->CloseTrack();
  outputMovie_->CommitChanges();
  outputMovie_->Close();
  outputMovie_ = outputFile_->OpenEditableMovie();
  bool hasTrack = false;
  if (outputMovie_ && outputMovie_->TrackCountMBS() >= 1) {
    auto track = outputMovie_->GetTrackIndexMBS(1);
    hasTrack = track && track->Width() == outputWidth_;
  }
  if (hasTrack) return true;
  MsgBox("MsgBox no videotrack create failed failed!");
  return false;
}

// Fills the per-clip duration and start tables in movs order, parallel to fft, before unusable
// clips are dropped from all of them together.
void RenderSession::BuildClipTables() {
  for (std::size_t i = 0; i < w_.movs.size(); ++i) {
    clipDurations_.push_back(w_.fft.at(i)->duration_hypo);
    platform::RuntimeBackgroundTask();
  }
  clipStarts_.resize(w_.movs.size());
  clipTracks_.resize(w_.movs.size());
  for (std::size_t i = 0; i < w_.movs.size(); ++i) {
    clipStarts_[i] = w_.fft.at(i)->startTime;
    platform::RuntimeBackgroundTask();
  }
  // A track with a positive width counts as the clip's video track.
  KeepClipsWithTrack([](const platform::QTTrackMBS& track) { return track.Width() > 0; });
}

void RenderSession::KeepClipsWithTrack(const std::function<bool(const platform::QTTrackMBS&)>& qualifies) {
  // Walking backwards keeps the indexes below i valid; all five vectors are erased at the same i
  // so they stay parallel.
  for (auto i = int64_t(w_.movs.size()) - 1; i >= 0; --i) {
    auto& movie = *w_.movs[std::size_t(i)];
    // Track indexes start at 1; the first qualifying track is kept.
    for (int k = 1; k <= movie.TrackCountMBS(); ++k) {
      auto track = movie.GetTrackIndexMBS(k);
      if (track && qualifies(*track)) {
        clipTracks_[std::size_t(i)] = track;
        break;
      }
      platform::RuntimeBackgroundTask();
    }
    if (!clipTracks_[std::size_t(i)]) {
      w_.movs.erase(w_.movs.begin() + i);
      w_.fft.erase(w_.fft.begin() + i);
      clipDurations_.erase(clipDurations_.begin() + i);
      clipStarts_.erase(clipStarts_.begin() + i);
      clipTracks_.erase(clipTracks_.begin() + i);
    }
    platform::RuntimeBackgroundTask();
  }
  // Removing clips shifts indexes: find the longest plain clip again among those left.
  solidIndex_ = LongestPlainClipIndex(w_.fft);
  // With no plain clip left, solidIndex_ is -1 and the window keeps its earlier index.
  if (solidIndex_ >= 0) w_.maxduration_notsolidcolor_indexnumber = solidIndex_;
}

// The overlay and the solid colour's keeper are needed only by some mixes: made when first used
// (a 4K picture holds 33 MB).
const platform::PicturePtr& RenderSession::Overlay() {
  // Made once at the output size; later calls return the same picture.
  if (!overlay_) overlay_ = platform::NewPicture(outputWidth_, outputHeight_, 32);
  // A failed allocation becomes an exception rather than a null handed to the mixing code.
  if (!overlay_) throw platform::NilObjectException();
  return overlay_;
}

const platform::PicturePtr& RenderSession::IncomingKeep() {
  // Same lazy, one-time creation as Overlay.
  if (!incomingKeep_) incomingKeep_ = platform::NewPicture(outputWidth_, outputHeight_, 32);
  if (!incomingKeep_) throw platform::NilObjectException();
  return incomingKeep_;
}

void RenderSession::MakeBuffers() {
  auto outputPicture = [this] { return platform::NewPicture(outputWidth_, outputHeight_, 32); };
  // Clips of the output's size in more than 8 bits a sample are converted into its form once, in
  // these buffers, as scaled clips are scaled.
  const bool converts = std::any_of(w_.movs.begin(), w_.movs.end(),
                                    [this](const platform::MoviePtr& movie) { return movie && ConvertedForOutput(*movie); });
  // Both scale buffers are made if scaling is on or any clip needs conversion; a null entry in
  // movs counts as not needing it.
  if (Module1::scalingbeforeaddtomov || converts) {
    currentScaleBuffer_ = outputPicture();
    previousScaleBuffer_ = outputPicture();
  }
  // The composite and its graphics exist only when greedsoftensstones is set, i.e. outside hidden
  // mode.
  if (Module1::greedsoftensstones) {
    composite_ = outputPicture();
    compositeGraphics_ = platform::Deref(composite_).Graphics();
  }
  frameLimit_ = DoubleToInt(Val(w_.ruutukentta().Text()));
  // The written-frame count restarts at 0 for this render.
  framesWritten_ = 0;
  // Read once here, so later edits to the gettingthere field do not change this render's speed.
  globalSpeed_ = render::GlobalSpeed(CDbl(w_.gettingthere().Text()));
}

// The FPS field as it reads now; while it holds no usable rate, the rate the render writes at.
double RenderSession::FieldFrameRate() const {
  const double rate = CDbl(w_.fpsfield().Text());
  // Unlike OutputSettingsUsable, this has no time-scale or upper bound check: any finite positive
  // reading, e.g. 0.001, is used.
  return std::isfinite(rate) && rate > 0 ? rate : outputFrameRate_;
}
