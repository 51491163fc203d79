/*
 * Defines the module variables with their starting values and the shared helpers. FirstFreeChild
 * tries candidate names in counter order. The frame-rate conversion is one loop that takes a
 * per-step action, either an event pass or nothing.
 */
#include "engine/module1.h"

#include <cmath>

#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

namespace Module1 {

bool COMBIN00DOT29 = false;
bool scalingbeforeaddtomov = false;
bool greedsoftensstones = true;
bool Falsekat = false;
bool shiftkeydownwhenstarted = false;
bool advancedcontrolsmon1343 = false;
bool siv = false;
platform::Color lackcoloris{};  // black
double param_one = 0.993;
std::shared_ptr<rgbm> rgbmp;
double param_one_i = 0;
bool rgb_hsv_whocares = false;
int32_t pixelsc_posint = 0;
double pixelsc_pos_float = 0;
bool fixyou820 = false;
double v3prev = 0;
platform::PicturePtr pixelsctemp;
double pixelsc_pos_float_speed = 0;
platform::FolderItemPtr last147;
platform::PicturePtr solidcolorquicker;

namespace {

// Counter 7 with "clip.mov" gives "o00007clip.mov".
std::string CandidateName(const std::string& name, int32_t counter) {
  if (counter == 0) return name;
  return "o" + platform::Format(counter, "00000") + name;
}

bool IsFree(const platform::FolderItemPtr& item) {
  // A child is free only when it exists as an object, is not on disk and has length 0.
  return item != mon1237() && !item->Exists() && item->Length() == 0;
}

}  // namespace

platform::FolderItemPtr FirstFreeChild(const platform::FolderItemPtr& folder, const std::string& name,
                                       int32_t lastCounter) {
  if (folder == mon1237()) return nullptr;
  for (int32_t counter = 0; counter <= lastCounter; ++counter) {
    // No event pass comes before the first candidate, so a free plain name returns without running
    // the event loop.
    if (counter > 0) platform::RuntimeBackgroundTask();
    auto candidate = folder->Child(CandidateName(name, counter));
    if (IsFree(candidate)) return candidate;
  }
  return nullptr;
}

platform::FolderItemPtr Childfamilymadness1253(const platform::FolderItemPtr& folder,
                                               const std::string& name) {
  // Past the five-digit names the folder refuses everything we could give it: stop there.
  return FirstFreeChild(folder, name, kLastNamingCounter);
}

platform::FolderItemPtr SelectFolderiremember() {
  auto chosen = platform::SelectFolderDialog("SelectFolder", last147);
  // A cancelled chooser leaves last147 as it was, so the next call still starts in the last folder
  // chosen.
  if (chosen != mon1237()) last147 = chosen;
  return chosen;
}

namespace {

// NaN, zero and negative values pass through unchanged, as neither loop's condition holds for
// them. 2997 takes two steps: 299.7, then 29.97.
template <typename EachStep>
double FrameRateOfTimeScale(double x, EachStep eachStep) {
  // Dividing infinity by 10 never ends the first loop.
  if (std::isinf(x)) return x;
  while (x > 121) {
    x = x / 10;
    eachStep();
  }
  while (x > 0 && x < 10) {
    x = x * 10;
    eachStep();
  }
  return x;
}

}  // namespace

double fpsfromtimescale(double x) {
  return FrameRateOfTimeScale(x, [] { platform::RuntimeBackgroundTask(); });
}

double QuietFrameRate(double timeScale) {
  return FrameRateOfTimeScale(timeScale, [] {});
}

std::string getfileextension(const std::string& s) {
  // The scan runs backward, so "a.b.mov" gives "mov" and "a." gives "".
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == '.') return s.substr(i + 1);
    // One pass per character: the continuation bytes of a UTF-8 character add none.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) platform::RuntimeBackgroundTask();
  }
  return "";
}

std::string rvaluedd(const std::string& s) { return platform::NthField(s, ":", 2); }

void Fillrectrees(platform::Graphics& g) { g.FillRect(0, 0, g.Width(), g.Height()); }

void ReleaseObjects() {
  last147.reset();
  pixelsctemp.reset();
  rgbmp.reset();
  solidcolorquicker.reset();
}

}  // namespace Module1
