#pragma once
// The renderer's arithmetic, kept out of the frame loop so it can be checked with literal inputs.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace render {

constexpr int kStepListSize = 22533;

// P1..P4 read in order; reading stops at the first field not above 0. `onOver1000` runs once
// for each field above 1000 seconds (the value is still used).
std::vector<double> PlayLengths(const std::array<std::string, 4>& fields,
                                const std::function<void()>& onOver1000);

// The 22533 step lengths cycling through the play lengths; with the palindrome box checked
// every other pass runs backwards. `palindromeChecked` is asked for every entry.
std::vector<double> BuildStepList(const std::vector<double>& playLengths,
                                  const std::function<bool()>& palindromeChecked);

// A step length (plus the carry) cut to whole output frames; the rest is the new carry.
struct Quantised {
  double length = 0;
  double carry = 0;
  int32_t frames = 0;  // output frames in the cut length
};
Quantised Quantise(double stepLength, double carry, double outputFrameRate);

// The frames a step of `stepLength` seconds takes, counted at the clip's rate.
int32_t StepFrames(double stepLength, double countingRate);

// The clip whose turn follows `playing`: back to the first after the last.
inline int32_t NextTurn(int32_t playing, int32_t lastClip) { return playing + 1 > lastClip ? 0 : playing + 1; }

// A step shorter than this is an exhausted turn.
constexpr double kExhaustedStep = 0.02;

// Seconds of clip start advance per second played, from the clip's two raw gettingthere
// percentages (0 = blank) and the global speed.
double ClipSpeed(double gettingthere0, double gettingthere1, double globalSpeed);

// The master gettingthere field as a speed: 0 is taken as 1.
double GlobalSpeed(double masterPercent);

struct FadeShape {
  int32_t fadeInFrames = 0;
  int32_t fadeOutFrames = 0;
  double fadeFactor = 1;
};
FadeShape FadeLengths(bool equalFade, int32_t fadeFramesSame, double fadeFraction, int32_t stepFrames,
                      double nextStepLength, double clipFrameRate);

// The weight of the incoming clip in frame k (1-based) of a step, 0..1.
double CrossfadeAmount(int32_t k, int32_t fadeInFrames, double fadeFactor);

// Where a step's first frame is sought, in the clip's movie time units, pulled back so the
// step and the next step's crossfade fit before the clip ends.
int32_t StepSampleTime(double clipStart, double frameDuration, double clipFrameRate, int32_t stepFrames,
                       int32_t fadeOutFrames, double clipOwnDuration);

// The message of a render whose output could not be written completely. `samplesLost`: frames
// added are missing; otherwise only the final index was not written. `reason` is the system's
// ("No space left on device"), `framesKept` what the file on disk holds.
std::string WriteFailureMessage(bool samplesLost, const std::string& reason, const std::string& path,
                                int64_t framesKept);

}  // namespace render
