// The earlier renderer's frame loop: one source sample per output frame, the crossfade from
// the outgoing clip, and the experimental effects.
#include "app/app.h"
#include "app/window1.h"
#include "engine/earlier_renderer.h"
#include "engine/module1.h"
#include "engine/picture_effects.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "platform/ui/events.h"

using platform::Picture;
using platform::PicturePtr;

namespace {

// Index in the effect popup for which the pixelation passes run.
constexpr int kPixelationEffect = 4;

}  // namespace

// The effect index is read from the renderer's own window, which in the program is the one
// main window the effect would ask.
void EarlierRenderer::ColourEffect(Picture& picture) const {
  Module1::lowsmiddlestrebles_ornot(picture, EffectIndex(), platform::Now());
}

PicturePtr EarlierRenderer::Frame(folderitemand& clip, platform::Movie& movie, int32_t& sampleTime, bool& dropped) {
  // A solid-colour clip ignores sampleTime and leaves dropped untouched, so it never drops a
  // frame.
  if (clip.hasSolidColorNo) return clip.getsolidcolor(outputWidth_, outputHeight_);
  int32_t duration = 0;
  PicturePtr picture;
  // The frame counts as dropped when no next video time is found or no picture is read.
  if (movie.NextInterestingVideoTimeMBS(sampleTime, duration)) picture = movie.MoviePictureFramesMBS(sampleTime);
  dropped = !picture;
  return picture;
}

bool EarlierRenderer::Add(const Picture& picture) {
  // A failed write sets writeFailed_ and returns true, so the step ends just as it does at the
  // frame limit, and StepLoop then stops on writeFailed_.
  if (!track_->AddPicture(picture)) return writeFailed_ = true;
  ++framesWritten_;
  // A limit of 0 or less means no limit. With a limit of 100, the step ends once frame 101 has
  // been written.
  return frameLimit_ > 0 && framesWritten_ > frameLimit_;
}

bool EarlierRenderer::WriteCrossfade(Played& step, PicturePtr incoming, double amount, bool& dropped) {
  // Both colours may come from the one shared solid-colour picture: keep the incoming one
  // before the outgoing one is asked for.
  if (step.clip->hasSolidColorNo) {
    // Copying into IncomingKeep stops the outgoing Frame call from repainting the shared
    // getsolidcolor picture that incoming points to.
    IncomingKeep()->Graphics()->DrawPicture(*incoming, 0, 0);
    incoming = IncomingKeep();
  }
  PicturePtr outgoing = Frame(*step.outgoingClip, *step.outgoingMovie, step.outgoingSampleTime, dropped);
  // A dropped outgoing frame writes nothing, and PlayFrames then leaves both sample times where
  // they were.
  if (dropped) return false;
  // Each clip scales into its own buffer, so the second scaling does not overwrite the first.
  const Picture& from = ScaledForOutput(*outgoing, previousScaleBuffer_.get());
  const Picture& to = ScaledForOutput(*incoming, currentScaleBuffer_.get());
  Overlay()->Graphics()->DrawPicture(from, 0, 0);
  // The overlay holds the outgoing frame, and its mask is filled with a grey of brightness amount,
  // so the outgoing frame's share changes as amount rises over the step.
  auto& mask = platform::Deref(Overlay()->Mask(true));
  // With pixelation, the overlay is pixelated before the fade grey is set, and the composite is
  // pixelated after the incoming frame is drawn.
  if (effects_ && EffectIndex() == kPixelationEffect) {
    mask.Graphics()->SetForeColor(Module1::lackcoloris);
    mask.Graphics()->FillRect(0, 0, outputWidth_, outputHeight_);
    Module1::pixelsimplecomplex630ke(*Overlay(), 2);
  }
  mask.Graphics()->SetForeColor(platform::HSV(0, 0, amount));
  mask.Graphics()->FillRect(0, 0, outputWidth_, outputHeight_);
  compositeGraphics_->DrawPicture(to, 0, 0);
  if (effects_ && EffectIndex() == kPixelationEffect) Module1::pixelsimplecomplex630ke(*composite_, 1);
  // This call runs even when effects are off. With effects on and any other index, it runs a
  // second time after the overlay is drawn.
  ColourEffect(*composite_);
  compositeGraphics_->DrawPicture(*Overlay(), 0, 0);
  if (effects_ && EffectIndex() != kPixelationEffect) ColourEffect(*composite_);
  // A raised exceptional flag skips the write without marking it dropped, so PlayFrames still
  // advances both sample times.
  if (App::Instance().exceptional) return false;
  return Add(*composite_);
}

bool EarlierRenderer::WritePlain(const Picture& incoming) {
  const Picture& scaled = ScaledForOutput(incoming, currentScaleBuffer_.get());
  if (App::Instance().exceptional) return false;
  // Without effects the scaled frame is written directly, and composite_ is left untouched.
  if (!effects_) return Add(scaled);
  compositeGraphics_->DrawPicture(scaled, 0, 0);
  if (EffectIndex() == kPixelationEffect) {
    Module1::pixelsimplecomplex630ke(*composite_, 0);
  } else {
    ColourEffect(*composite_);
  }
  return Add(*composite_);
}

void EarlierRenderer::PlayFrames(Played& step) {
  for (int32_t k = 1; k <= step.stepFrames; ++k) {
    // amount climbs in a straight line to fadeFactor. With 4 frames and fadeFactor 2, k = 1 to 4
    // gives 0.5, 1, 1.5 and 2, so only k = 1 crossfades.
    const double amount = (double(k) / step.stepFrames) * step.fadeFactor;
    bool dropped = false;
    PicturePtr incoming = Frame(*step.clip, *step.movie, step.sampleTime, dropped);
    bool limitReached = false;
    if (!dropped) {
      // A crossfade needs an outgoing movie and an amount below 1. The first step of a render has
      // no outgoing movie, so it writes plain frames.
      limitReached = step.outgoingMovie && amount < 1 ? WriteCrossfade(step, incoming, amount, dropped)
                                                      : WritePlain(*incoming);
    }
    if (!dropped) {
      // A dropped frame skips the cancel check and does not advance, so the same sample is asked
      // for again. k still advances, so the step writes fewer frames.
      if (limitReached || platform::UserCancelled()) break;
      ++step.sampleTime;
      ++step.outgoingSampleTime;
    }
    platform::RuntimeBackgroundTask();
  }
}
