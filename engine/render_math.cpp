/*
 * Holds the renderer's arithmetic as functions that share no state. It turns the P fields into
 * play lengths, expands them into a fixed-size step list, cuts each step to whole output frames
 * with a carried remainder, derives clip speeds, fade lengths, crossfade weights and seek times,
 * and words write-failure messages. The step list from BuildStepList is meant to feed Quantise one
 * step at a time, with each call's returned carry passed into the next call. StepFrames,
 * FadeLengths, CrossfadeAmount and StepSampleTime size that step and place it within a clip.
 */
#include "engine/render_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/events.h"
#include "platform/core/numbers.h"

namespace render {

using platform::DoubleToInt;

std::vector<double> PlayLengths(const std::array<std::string, 4>& fields,
                                const std::function<void()>& onOver1000) {
  std::vector<double> lengths;
  for (const auto& field : fields) {
    double value = platform::CDbl(field);
    // The over-1000 check runs before the stop test, so the callback fires and the large value is
    // still pushed below.
    if (value > 1000 && onOver1000) onOver1000();
    // Written as !(value > 0) so a NaN stops the reading as well as zero or a negative; later
    // fields are ignored even if set, e.g. 2, 0, 5 gives {2}.
    if (!(value > 0)) break;
    lengths.push_back(value);
    platform::RuntimeBackgroundTask();
  }
  return lengths;
}

std::vector<double> BuildStepList(const std::vector<double>& playLengths,
                                  const std::function<bool()>& palindromeChecked) {
  std::vector<double> steps;
  // No play lengths gives an empty list, which also keeps the indexing below away from an empty
  // vector.
  if (playLengths.empty()) return steps;
  steps.reserve(kStepListSize);
  const int count = int(playLengths.size());
  int position = 0;
  bool backwards = false;
  for (int n = 0; n < kStepListSize; ++n) {
    bool palindrome = palindromeChecked && palindromeChecked();
    // Example with lengths {a,b,c} and the palindrome on: the first pass yields a,b,c, the second
    // c,b,a (index 2 - position), then a,b,c again; with it off every pass is a,b,c.
    int index = (palindrome && backwards) ? (count - 1) - position : position;
    steps.push_back(playLengths[index]);
    // backwards flips at the end of every pass even with the palindrome off, so ticking it
    // mid-build picks up the current pass's parity.
    if (++position >= count) {
      position = 0;
      backwards = !backwards;
    }
    platform::RuntimeBackgroundTask();
  }
  return steps;
}

Quantised Quantise(double stepLength, double carry, double outputFrameRate) {
  // Example at 25 fps: quantum 0.04; a step of 1.03 with no carry gives 25 frames, length 1.0,
  // carry 0.03; a next step of 1.03 then totals 1.06, gets 26 frames (1.04) and carries 0.02.
  const double quantum = 1.0 / outputFrameRate;
  const double total = stepLength + carry;
  // A plain floor, not the conversion that snaps to a near whole number: a total a hair below a
  // whole number of frames is cut a frame shorter, but the carry hands that time to the next
  // step, so over the render the steps add up to the play lengths.
  const double frames = std::floor(total / quantum);
  const double cut = frames * quantum;
  return Quantised{cut, total - cut, DoubleToInt(frames)};
}

// Counts the clip's own frames over the step rather than output frames; no carry is kept here.
int32_t StepFrames(double stepLength, double countingRate) { return DoubleToInt(stepLength * countingRate); }

double ClipSpeed(double gettingthere0, double gettingthere1, double globalSpeed) {
  // A blank first field falls back to the global speed and a blank second leaves it unscaled; e.g.
  // 50 and 200 give 0.5 * 2 = 1.0, while blank and 50 with global 1.5 give 0.75.
  double speed = gettingthere0 != 0 ? gettingthere0 / 100 : globalSpeed;
  if (gettingthere1 != 0) speed *= gettingthere1 / 100;
  return speed;
}

double GlobalSpeed(double masterPercent) {
  double speed = masterPercent / 100;
  // A zero speed would freeze every clip, so it is read as normal speed; negative values pass
  // through unchanged.
  return speed == 0 ? 1.0 : speed;
}

FadeShape FadeLengths(bool equalFade, int32_t fadeFramesSame, double fadeFraction, int32_t stepFrames,
                      double nextStepLength, double clipFrameRate) {
  FadeShape shape;
  // fadeFraction blends the fixed fadeFramesSame with 45% of the step's own frames; e.g.
  // fadeFramesSame 10, fraction 0.5 and stepFrames 100 give 5 + 22.5 = 27.5 before conversion. The
  // fade-out does the same with the next step counted in clip frames.
  if (equalFade) {
    shape.fadeInFrames =
        DoubleToInt(fadeFramesSame * fadeFraction + (1 - fadeFraction) * stepFrames * 0.45);
    shape.fadeOutFrames = DoubleToInt(fadeFramesSame * fadeFraction +
                                      (1 - fadeFraction) * nextStepLength * clipFrameRate * 0.45);
    shape.fadeFactor = 1;
  } else {
    shape.fadeInFrames = stepFrames;
    shape.fadeOutFrames = DoubleToInt(nextStepLength * clipFrameRate * fadeFraction);
    shape.fadeFactor =
        fadeFraction == 0 ? std::numeric_limits<double>::infinity() : 1.0 / fadeFraction;
  }
  return shape;
}

double CrossfadeAmount(int32_t k, int32_t fadeInFrames, double fadeFactor) {
  // A zero-length fade gives the incoming clip the whole frame at once and avoids dividing by
  // zero.
  if (fadeInFrames == 0) return 1.0;
  double amount = std::min(double(k) / fadeInFrames, 1.0) * fadeFactor;
  // k = 0 with an infinite factor gives 0 * infinity = NaN, which is taken as no incoming weight.
  if (std::isnan(amount)) return 0.0;
  return std::clamp(amount, 0.0, 1.0);
}

int32_t StepSampleTime(double clipStart, double frameDuration, double clipFrameRate, int32_t stepFrames,
                       int32_t fadeOutFrames, double clipOwnDuration) {
  // Seconds times frames per second times units per frame puts the start, the reserve and the clip
  // length all in movie time units.
  int32_t sampleTime = DoubleToInt(clipStart * frameDuration * clipFrameRate);
  double reserve = (double(fadeOutFrames) + stepFrames) * frameDuration;
  double clipLength = clipOwnDuration * clipFrameRate * frameDuration;
  // Example: a clip 1000 units long with a reserve of 300 and a start at 800 is pulled back to
  // 700; a reserve longer than the clip seeks from 0.
  if (sampleTime + reserve > clipLength) sampleTime = DoubleToInt(std::max(clipLength - reserve, 0.0));
  return sampleTime;
}

std::string WriteFailureMessage(bool samplesLost, const std::string& reason, const std::string& path,
                                int64_t framesKept) {
  const std::string where = ": " + reason + " (" + path + "). ";
  // Without lost samples every frame is on disk and only the seek index is missing, so the count
  // needs no singular form.
  if (!samplesLost)
    return "The output movie could not be finished" + where + "All " + std::to_string(framesKept) +
           " frames were kept, but without the final index some players cannot seek in the movie.";
  // Example: 0 gives "No frames were kept.", 1 the singular, and 3 gives "3 frames were kept."
  const std::string kept = framesKept == 0   ? "No frames were kept."
                           : framesKept == 1 ? "1 frame was kept."
                                             : std::to_string(framesKept) + " frames were kept.";
  return "The output movie could not be written" + where + kept;
}

}  // namespace render
