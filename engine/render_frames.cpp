// The frame loop of one played step: the incoming picture, the crossfade from the outgoing
// clip, the frame limit and the cancel key.
#include "app/app.h"
#include "app/window1.h"
#include "engine/module1.h"
#include "engine/render_math.h"
#include "engine/render_session.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

using platform::Picture;
using platform::PicturePtr;

namespace {

// The clip's next video sample after `sampleTime`, asked twice when the first answer repeats
// the time; false when the movie has no further sample.
bool NextSample(const platform::Movie& movie, int32_t& sampleTime) {
  const int32_t asked = sampleTime;
  int32_t duration = 0;
  if (!movie.NextInterestingVideoTimeMBS(sampleTime, duration)) return false;
  if (sampleTime != asked) return true;
  sampleTime += 1;
  return movie.NextInterestingVideoTimeMBS(sampleTime, duration);
}

bool NeedsAdjusting(const folderitemand& clip) {
  return clip.brightness != 0 || clip.contrast != 0 || clip.iszoom();
}

KeptOutputPictures::Key KeyOf(const folderitemand& clip, const platform::Movie& movie, int32_t sampleTime) {
  return {&movie, sampleTime, clip.brightness, clip.contrast, {clip.zoomv, clip.zoomx, clip.zoomy}};
}

}  // namespace

bool RenderSession::ScalesDown(int width, int height, const Picture* buffer) const {
  return buffer && Module1::scalingbeforeaddtomov && int64_t(width) * height > int64_t(outputWidth_) * outputHeight_;
}

// A clip whose movie's frames reach the output only scaled down, unchanged before: its movie can
// scale them itself, ahead of the turn.
bool RenderSession::MovieScalesAhead(const folderitemand& clip, const platform::Movie& movie,
                                     const Picture* buffer) const {
  return !clip.hasSolidColorNo && !NeedsAdjusting(clip) &&
         ScalesDown(movie.BaseMovieWidth(), movie.BaseMovieHeight(), buffer) && movie.ScalesFramesAhead();
}

// The outgoing clip's frames read in a crossfade of this step's fade, at most `most`.
int32_t RenderSession::FadeOutFrames(const Step& step, int32_t most) {
  int32_t frames = 0;
  while (frames < step.stepFrames && frames < most &&
         render::CrossfadeAmount(frames + 1, step.fadeInFrames, step.fadeFactor) < 1)
    ++frames;
  return frames;
}

PicturePtr RenderSession::MovieFrame(folderitemand& clip, platform::Movie& movie, int32_t& sampleTime,
                                     Picture* scaleBuffer) {
  if (!NextSample(movie, sampleTime)) return nullptr;
  const auto key = KeyOf(clip, movie, sampleTime);
  if (PicturePtr kept = keptPictures_.Find(key)) return kept;
  if (MovieScalesAhead(clip, movie, scaleBuffer)) {
    if (PicturePtr prepared = movie.TakeScaledFrame(sampleTime, outputWidth_, outputHeight_)) {
      keptPictures_.Keep(key, *prepared);
      return prepared;
    }
  }
  movie.SetTimeMBS(sampleTime);
  platform::QuickTimePollMBS();
  PicturePtr picture = clip.gw ? clip.gw->CopyPicture() : nullptr;
  if (picture && NeedsAdjusting(clip)) picture = clip.brightnesscontrastzoom(picture);
  if (picture && ScalesDown(picture->Width(), picture->Height(), scaleBuffer)) {
    platform::ScaleInto(*scaleBuffer, *picture);
    keptPictures_.Keep(key, *scaleBuffer);
    picture = scaleBuffer->Copy();
  }
  return picture;
}

// A clip's next picture: its solid colour, or its movie's next sample with its adjustments;
// `dropped` when the movie has no further sample.
PicturePtr RenderSession::ClipPicture(folderitemand& clip, platform::Movie& movie, int32_t& sampleTime,
                                      bool& dropped, Picture* scaleBuffer) {
  if (clip.hasSolidColorNo) return clip.getsolidcolor(outputWidth_, outputHeight_);
  auto picture = MovieFrame(clip, movie, sampleTime, scaleBuffer);
  dropped = !picture;
  return picture;
}

// A picture of another size drawn scaled into `buffer`, which then stands in for it.
const Picture& RenderSession::ScaledForOutput(const Picture& picture, Picture* buffer) {
  if (!buffer || !Module1::scalingbeforeaddtomov) return picture;
  if (picture.Width() == outputWidth_ && picture.Height() == outputHeight_) return picture;
  platform::ScaleInto(*buffer, picture);
  return *buffer;
}

void RenderSession::WriteCrossfade(const Picture& outgoing, const Picture& incoming, double amount) {
  if (platform::CrossfadeInto(*composite_, outgoing, incoming, amount)) return;
  // Pictures of another size than the output: drawn at their own size, as a masked overlay.
  overlay_->Graphics()->DrawPicture(outgoing, 0, 0);
  auto& mask = platform::Deref(overlay_->Mask(true));
  mask.Graphics()->SetForeColor(platform::HSV(0, 0, std::min(amount, 1.0)));
  mask.Graphics()->FillRect(0, 0, outputWidth_, outputHeight_);
  compositeGraphics_->DrawPicture(incoming, 0, 0);
  compositeGraphics_->DrawPicture(*overlay_, 0, 0);
}

bool RenderSession::AddFrame(const Picture& picture) {
  if (App::Instance().exceptional) return false;
  if (!track_->AddPicture(picture)) return writeFailed_ = true;
  ++framesWritten_;
  return frameLimit_ > 0 && framesWritten_ > frameLimit_;
}

// The outgoing clip's fade frames, read before the incoming clip's when they are kept at the
// output size: its movie may then give back its decoder before the incoming clip's fills, so
// that a crossfade of two clips of very large frames holds one decoder at a time. None (then
// they are read in turn) for frames of the output size or smaller, or a fade of many frames.
std::deque<PicturePtr> RenderSession::ReadFadeOutFirst(Step& step) {
  constexpr int32_t kMostFadeFrames = 32;
  std::deque<PicturePtr> frames;
  if (!step.outgoingMovie || !composite_ || step.outgoingClip->hasSolidColorNo) return frames;
  platform::Movie& movie = *step.outgoingMovie;
  if (!ScalesDown(movie.BaseMovieWidth(), movie.BaseMovieHeight(), previousScaleBuffer_.get())) return frames;
  const int32_t fadeFrames = FadeOutFrames(step, kMostFadeFrames + 1);
  if (fadeFrames > kMostFadeFrames) return frames;
  bool dropped = false;
  for (int32_t k = 0; k < fadeFrames && !dropped; ++k) {
    auto picture = ClipPicture(*step.outgoingClip, movie, step.outgoingSampleTime, dropped, previousScaleBuffer_.get());
    frames.push_back(dropped ? nullptr : picture);
    // A picture not kept at the output size (an adjustment changed its size): the rest are read
    // in turn.
    if (picture && picture->Width() != outputWidth_) break;
  }
  movie.FramesReadUpTo(step.outgoingSampleTime);
  return frames;
}

// The turn's first frames that are kept at the output size need no decoding: the movie prepares
// from the first that is not, and only that one, as its decoder stands there when the frames
// before it were its own last ones.
void RenderSession::PrepareFirstFrame(const Step& step) {
  int32_t sample = step.sampleTime;
  for (int32_t left = step.stepFrames; left > 0 && NextSample(*step.movie, sample); --left) {
    if (keptPictures_.Has(KeyOf(*step.clip, *step.movie, sample))) continue;
    // A clip scaled down has its whole turn made ahead at the output size, with the frames it
    // fades out with (as many as this step's fade takes).
    if (MovieScalesAhead(*step.clip, *step.movie, currentScaleBuffer_.get()))
      step.movie->PrepareScaledFrames(sample, left + FadeOutFrames(step, step.stepFrames), outputWidth_, outputHeight_);
    else
      step.movie->PrepareFrames(sample, left == step.stepFrames ? left : 1);
    return;
  }
}

void RenderSession::PlayFrames(Step& step) {
  // The fade frames read first come in order (none: the outgoing clip ended); after them the
  // outgoing clip is read in turn.
  std::deque<PicturePtr> fadeOut = ReadFadeOutFirst(step);
  for (int32_t k = 1; k <= step.stepFrames; ++k) {
    const double amount = render::CrossfadeAmount(k, step.fadeInFrames, step.fadeFactor);
    bool dropped = false;
    PicturePtr incoming =
        ClipPicture(*step.clip, *step.movie, step.sampleTime, dropped, currentScaleBuffer_.get());
    if (dropped) {
      platform::RuntimeBackgroundTask();
      continue;
    }
    bool limitReached = false;
    // Without the composite pictures (the hidden render mode) every frame is a plain frame.
    if (step.outgoingMovie && amount < 1 && composite_) {
      // Both colours may come from the one shared solid-colour picture: keep the incoming one
      // before the outgoing one is asked for.
      if (step.clip->hasSolidColorNo) {
        incomingKeep_->Graphics()->DrawPicture(*incoming, 0, 0);
        incoming = incomingKeep_;
      }
      PicturePtr outgoing;
      if (!fadeOut.empty()) {
        outgoing = std::move(fadeOut.front());
        fadeOut.pop_front();
        dropped = !outgoing;
      } else {
        outgoing = ClipPicture(*step.outgoingClip, *step.outgoingMovie, step.outgoingSampleTime, dropped,
                               previousScaleBuffer_.get());
      }
      if (dropped) {
        platform::RuntimeBackgroundTask();
        continue;
      }
      const Picture& from = ScaledForOutput(*outgoing, previousScaleBuffer_.get());
      const Picture& to = ScaledForOutput(*incoming, currentScaleBuffer_.get());
      WriteCrossfade(from, to, amount);
      limitReached = AddFrame(*composite_);
    } else {
      limitReached = AddFrame(ScaledForOutput(*incoming, currentScaleBuffer_.get()));
    }
    if (limitReached) break;
    if (platform::UserCancelled()) break;
    platform::RuntimeBackgroundTask();
  }
}
