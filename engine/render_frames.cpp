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

KeptOutputPictures::Key KeyOf(const folderitemand& clip, const platform::Movie& movie, int32_t sampleTime,
                              bool crossfadePart = false) {
  return {&movie, sampleTime, clip.brightness, clip.contrast, {clip.zoomv, clip.zoomx, clip.zoomy}, crossfadePart};
}

}  // namespace

bool RenderSession::ScalesDown(int width, int height, const Picture* buffer) const {
  return buffer && Module1::scalingbeforeaddtomov && int64_t(width) * height > int64_t(outputWidth_) * outputHeight_;
}

// A movie of the output's size whose frames the 8-bit output takes only converted: converted once,
// into a buffer, and kept as a scaled frame is (at half the bytes of its own).
bool RenderSession::ConvertedForOutput(const platform::Movie& movie) const {
  return movie.BaseMovieWidth() == outputWidth_ && movie.BaseMovieHeight() == outputHeight_ && movie.DeeperFrames();
}

// How the clip's turns are made ahead by its movie, unchanged before they reach the output: its
// frames scaled down into it; or, drawn at their own size into a smaller output, as a crossfade's
// top-left part or a plain frame as the track takes it.
RenderSession::MadeAhead RenderSession::TurnsMadeAhead(const folderitemand& clip, const platform::Movie& movie,
                                                       const Picture* buffer) const {
  if (clip.hasSolidColorNo || NeedsAdjusting(clip) || !movie.MakesFramesAhead()) return MadeAhead::kNot;
  const int width = movie.BaseMovieWidth(), height = movie.BaseMovieHeight();
  if (ScalesDown(width, height, buffer)) return MadeAhead::kScaled;
  const bool larger = width >= outputWidth_ && height >= outputHeight_ &&
                      int64_t(width) * height > int64_t(outputWidth_) * outputHeight_;
  if (!Module1::scalingbeforeaddtomov && larger && track_ && track_->Form().Valid()) return MadeAhead::kOwnSize;
  return MadeAhead::kNot;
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
                                     Picture* scaleBuffer, bool crossfaded) {
  if (!NextSample(movie, sampleTime)) return nullptr;
  const MadeAhead made = TurnsMadeAhead(clip, movie, scaleBuffer);
  const bool drawnAhead = made == MadeAhead::kOwnSize;
  const auto key = KeyOf(clip, movie, sampleTime, drawnAhead && crossfaded);
  if (PicturePtr kept = keptPictures_.Find(key)) return kept;
  if (made == MadeAhead::kScaled) {
    if (PicturePtr prepared = movie.TakeScaledFrame(sampleTime, outputWidth_, outputHeight_)) {
      keptPictures_.Keep(key, *prepared);
      return prepared;
    }
  } else if (drawnAhead) {
    const platform::MadePictures made = movie.TakeOwnSizeFrames(sampleTime, outputWidth_, outputHeight_);
    // Kept as the clip's next turn draws the frame, when it shows it again.
    KeepMade(clip, movie, sampleTime, made, made.nextDrawsPlain, made.nextDrawsPart);
    if (PicturePtr wanted = crossfaded ? made.part : made.plain) return wanted;
  }
  movie.SetTimeMBS(sampleTime);
  platform::QuickTimePollMBS();
  PicturePtr picture = clip.gw ? clip.gw->CopyPicture() : nullptr;
  if (picture && drawnAhead) KeepForNextTurn(clip, movie, sampleTime, *picture);
  if (picture && NeedsAdjusting(clip)) picture = clip.brightnesscontrastzoom(picture);
  const bool converted = scaleBuffer && picture && picture->Width() == outputWidth_ &&
                         picture->Height() == outputHeight_ && platform::ShowsDeeperFrame(*picture);
  if (picture && (converted || ScalesDown(picture->Width(), picture->Height(), scaleBuffer))) {
    platform::ScaleInto(*scaleBuffer, *picture);
    // A converted frame is as large as the output: kept only where the clip's next turn shows it
    // again (its fade out, and near the clip's end the frames before).
    const bool shownAgain = converted && ShownAgain(movie, sampleTime);
    if (!converted || scaleBuffer == previousScaleBuffer_.get() || shownAgain)
      keptPictures_.Keep(key, *scaleBuffer, shownAgain);
    picture = scaleBuffer->Copy();
  }
  return picture;
}

// A clip's next picture: its solid colour, or its movie's next sample with its adjustments;
// `dropped` when the movie has no further sample. `crossfaded` when it is drawn in a crossfade.
PicturePtr RenderSession::ClipPicture(folderitemand& clip, platform::Movie& movie, int32_t& sampleTime,
                                      bool& dropped, Picture* scaleBuffer, bool crossfaded) {
  if (clip.hasSolidColorNo) return clip.getsolidcolor(outputWidth_, outputHeight_);
  auto picture = MovieFrame(clip, movie, sampleTime, scaleBuffer, crossfaded);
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

void RenderSession::WriteCrossfade(const Picture& outgoing, const Picture& incoming, double amount, bool ownSize) {
  if (!ownSize && platform::CrossfadeInto(*composite_, outgoing, incoming, amount)) {
    // The overlay now holds the outgoing picture, drawn only once a smaller one leaves part of it
    // showing.
    overlayOwed_ = outgoing.Copy();
    return;
  }
  // Pictures of another size than the output (or the parts of them that land in it, made
  // ahead): drawn at their own size, as a masked overlay.
  DrawOwedOverlay(outgoing);
  Overlay()->Graphics()->DrawPicture(outgoing, 0, 0);
  auto& mask = platform::Deref(Overlay()->Mask(true));
  mask.Graphics()->SetForeColor(platform::HSV(0, 0, std::min(amount, 1.0)));
  mask.Graphics()->FillRect(0, 0, outputWidth_, outputHeight_);
  compositeGraphics_->DrawPicture(incoming, 0, 0);
  compositeGraphics_->DrawPicture(*Overlay(), 0, 0);
}

// The picture an earlier mix left owed to the overlay, drawn when `outgoing` does not cover it.
void RenderSession::DrawOwedOverlay(const Picture& outgoing) {
  if (!overlayOwed_) return;
  if (outgoing.Width() < outputWidth_ || outgoing.Height() < outputHeight_)
    Overlay()->Graphics()->DrawPicture(*overlayOwed_, 0, 0);
  overlayOwed_.reset();
}

bool RenderSession::AddFrame(const Picture& picture) {
  if (App::Instance().exceptional) return false;
  if (!track_->AddPicture(picture)) return writeFailed_ = true;
  ++framesWritten_;
  return frameLimit_ > 0 && framesWritten_ > frameLimit_;
}

// The outgoing clip's fade frames, read before the incoming clip's when they are kept in the
// output's form: its movie may then give back its decoder before the incoming clip's fills, so
// that a crossfade of two clips of very large frames holds one decoder at a time. None (then
// they are read in turn) for frames the output takes as they are, or a fade of many frames.
std::deque<PicturePtr> RenderSession::ReadFadeOutFirst(Step& step) {
  constexpr int32_t kMostFadeFrames = 32;
  std::deque<PicturePtr> frames;
  if (!step.outgoingMovie || !composite_ || step.outgoingClip->hasSolidColorNo) return frames;
  platform::Movie& movie = *step.outgoingMovie;
  const bool keptInOutputForm =
      ScalesDown(movie.BaseMovieWidth(), movie.BaseMovieHeight(), previousScaleBuffer_.get()) ||
      (previousScaleBuffer_ && ConvertedForOutput(movie));
  if (!keptInOutputForm) return frames;
  const int32_t fadeFrames = FadeOutFrames(step, kMostFadeFrames + 1);
  if (fadeFrames > kMostFadeFrames) return frames;
  bool dropped = false;
  for (int32_t k = 0; k < fadeFrames && !dropped; ++k) {
    auto picture =
        ClipPicture(*step.outgoingClip, movie, step.outgoingSampleTime, dropped, previousScaleBuffer_.get(), true);
    frames.push_back(dropped ? nullptr : picture);
    // A picture not kept at the output size (an adjustment changed its size): the rest are read
    // in turn.
    if (picture && picture->Width() != outputWidth_) break;
  }
  movie.FramesReadUpTo(step.outgoingSampleTime);
  return frames;
}

// Where the playing clip's next turn starts, when it is drawn at its own size or converted into
// the output's form: the frames it reads itself from there on are kept for that turn.
void RenderSession::NoteShownAgain(const Step& step, const LoopState& state) {
  shownAgainFrom_.erase(step.movie.get());
  if (TurnsMadeAhead(*step.clip, *step.movie, currentScaleBuffer_.get()) != MadeAhead::kOwnSize &&
      !(currentScaleBuffer_ && ConvertedForOutput(*step.movie)))
    return;
  if (auto next = PlanNextTurn(step, state, clipStarts_)) {
    int32_t first = next->sampleTime;
    if (NextSample(*step.movie, first)) shownAgainFrom_[step.movie.get()] = first;
  }
}

bool RenderSession::ShownAgain(const platform::Movie& movie, int32_t sampleTime) const {
  const auto again = shownAgainFrom_.find(&movie);
  return again != shownAgainFrom_.end() && sampleTime >= again->second;
}

// A frame of a clip drawn at its own size that its next turn shows again, read here because it was
// not made ahead: kept both ways, as that turn may draw it either way.
void RenderSession::KeepForNextTurn(const folderitemand& clip, const platform::Movie& movie, int32_t sampleTime,
                                    const Picture& picture) {
  if (!ShownAgain(movie, sampleTime)) return;
  KeepMade(clip, movie, sampleTime, movie.OwnSizeFormsOf(picture, outputWidth_, outputHeight_, track_->Form()), true,
           true);
}

void RenderSession::KeepMade(const folderitemand& clip, const platform::Movie& movie, int32_t sampleTime,
                             const platform::MadePictures& made, bool plain, bool part) {
  if (made.plain && plain) keptPictures_.Keep(KeyOf(clip, movie, sampleTime, false), *made.plain);
  if (made.part && part) keptPictures_.Keep(KeyOf(clip, movie, sampleTime, true), *made.part);
}

// The frames of a step drawn in its crossfade with the clip before it.
int32_t RenderSession::FadeInFrames(const Step& step) const {
  return step.outgoingMovie && composite_ ? FadeOutFrames(step, step.stepFrames) : 0;
}

// How the `left` frames of a turn drawn at its own size, from sample `first` on, are drawn: the
// fade in's in a crossfade, then plain, then the fade out's (as long as this step's fade) in the
// next; and how the clip's next turn draws them, when it shows some of them again.
platform::OwnSizeTurn RenderSession::OwnSizeTurnOf(const Step& step, int32_t left, int32_t first,
                                                   const Step* nextTurn) const {
  const int32_t played = step.stepFrames - left;
  // The fade out is as long as this step's fade, as the next step's is not known.
  const int32_t fadeOut = composite_ ? FadeOutFrames(step, step.stepFrames) : 0;
  platform::OwnSizeTurn turn{outputWidth_, outputHeight_, track_->Form(), std::max(FadeInFrames(step) - played, 0),
                             left, left + fadeOut};
  if (!nextTurn) return turn;
  int32_t nextFirst = nextTurn->sampleTime;
  if (!NextSample(*step.movie, nextFirst)) return turn;
  // Counted in samples from the one before the other, as far as the frames made reach.
  const bool before = nextFirst < first;
  int32_t sample = before ? nextFirst : first;
  const int32_t target = before ? first : nextFirst;
  int64_t steps = 0;
  // Beyond what one making holds, the next turn shares none of its frames.
  constexpr int64_t kFarthest = 128;
  for (; sample < target && steps <= kFarthest; ++steps)
    if (!NextSample(*step.movie, sample)) return turn;
  if (sample != target) return turn;
  turn.nextFrom = before ? -steps : steps;
  turn.nextFadeIn = FadeInFrames(*nextTurn);
  return turn;
}

// The turn's first frames that are kept at the output size need no decoding: the movie prepares
// from the first that is not, and only that one, as its decoder stands there when the frames
// before it were its own last ones.
void RenderSession::PrepareFirstFrame(const Step& step, const Step* nextTurn) {
  int32_t sample = step.sampleTime;
  const MadeAhead made = TurnsMadeAhead(*step.clip, *step.movie, currentScaleBuffer_.get());
  const bool drawnAhead = made == MadeAhead::kOwnSize;
  const int32_t fadeIn = drawnAhead ? FadeInFrames(step) : 0;
  for (int32_t left = step.stepFrames; left > 0 && NextSample(*step.movie, sample); --left) {
    const bool crossfaded = step.stepFrames - left < fadeIn;
    if (keptPictures_.Has(KeyOf(*step.clip, *step.movie, sample, drawnAhead && crossfaded))) continue;
    // A clip scaled down has its whole turn made ahead at the output size, with the frames it
    // fades out with (as many as this step's fade takes).
    if (made == MadeAhead::kScaled)
      step.movie->PrepareScaledFrames(sample, left + FadeOutFrames(step, step.stepFrames), outputWidth_, outputHeight_);
    else if (drawnAhead)
      step.movie->PrepareOwnSizeFrames(sample, OwnSizeTurnOf(step, left, sample, nextTurn));
    else
      step.movie->PrepareFrames(sample, left == step.stepFrames ? left : 1);
    return;
  }
}

void RenderSession::PlayFrames(Step& step) {
  // The fade frames read first come in order (none: the outgoing clip ended); after them the
  // outgoing clip is read in turn.
  std::deque<PicturePtr> fadeOut = ReadFadeOutFirst(step);
  // Parts of frames drawn at their own size take the masked overlay, as the whole frames did.
  const bool ownSizeFade =
      step.outgoingMovie &&
      (TurnsMadeAhead(*step.outgoingClip, *step.outgoingMovie, previousScaleBuffer_.get()) == MadeAhead::kOwnSize ||
       TurnsMadeAhead(*step.clip, *step.movie, currentScaleBuffer_.get()) == MadeAhead::kOwnSize);
  for (int32_t k = 1; k <= step.stepFrames; ++k) {
    const double amount = render::CrossfadeAmount(k, step.fadeInFrames, step.fadeFactor);
    bool dropped = false;
    const bool crossfaded = step.outgoingMovie && amount < 1 && composite_;
    PicturePtr incoming =
        ClipPicture(*step.clip, *step.movie, step.sampleTime, dropped, currentScaleBuffer_.get(), crossfaded);
    if (dropped) {
      platform::RuntimeBackgroundTask();
      continue;
    }
    bool limitReached = false;
    // Without the composite pictures (the hidden render mode) every frame is a plain frame.
    if (crossfaded) {
      // Both colours may come from the one shared solid-colour picture: keep the incoming one
      // before the outgoing one is asked for.
      if (step.clip->hasSolidColorNo) {
        IncomingKeep()->Graphics()->DrawPicture(*incoming, 0, 0);
        incoming = IncomingKeep();
      }
      PicturePtr outgoing;
      if (!fadeOut.empty()) {
        outgoing = std::move(fadeOut.front());
        fadeOut.pop_front();
        dropped = !outgoing;
      } else {
        outgoing = ClipPicture(*step.outgoingClip, *step.outgoingMovie, step.outgoingSampleTime, dropped,
                               previousScaleBuffer_.get(), true);
      }
      if (dropped) {
        platform::RuntimeBackgroundTask();
        continue;
      }
      const Picture& from = ScaledForOutput(*outgoing, previousScaleBuffer_.get());
      const Picture& to = ScaledForOutput(*incoming, currentScaleBuffer_.get());
      WriteCrossfade(from, to, amount, ownSizeFade);
      limitReached = AddFrame(*composite_);
    } else {
      limitReached = AddFrame(ScaledForOutput(*incoming, currentScaleBuffer_.get()));
    }
    if (limitReached) break;
    if (platform::UserCancelled()) break;
    platform::RuntimeBackgroundTask();
  }
}
