// The tempo calculator: BPM to seconds per beat, the seconds buttons, seconds to frames, and
// tap tempo from the "tap" button, the "t" key and the tap strip of the window's background.
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>

#include "app/window1.h"
#include "editor/tap_clock.h"
#include "platform/ui/events.h"
#include "platform/ui/focus.h"
#include "platform/core/numbers.h"

namespace {

constexpr double kLongestTapInterval = 3;             // seconds
constexpr int64_t kTicksBetweenFocusClearings = 900;  // 15 seconds
constexpr double kLongestOlderDisplayInterval = 5;    // seconds

// A number too large to hold (a typed "1e999") leaves the field as it was.
void WriteNumber(platform::TextField& field, double value, const char* mask) {
  if (std::isfinite(value)) field.SetText(platform::Format(value, mask));
}

void RescaleSeconds(platform::TextField& seconds, const std::function<double(double)>& apply) {
  WriteNumber(seconds, apply(platform::CDbl(seconds.Text())), "#.###");
}

// Seconds per beat from the BPM as the BPM field shows it.
void WriteSecondsPerBeat(Window1& w) {
  const double bpm = platform::CDbl(w.bpmfield().Text());
  if (bpm == 0)
    w.bpmsecfield().SetText("");
  else
    WriteNumber(w.bpmsecfield(), 60 / bpm, "#.###");
}

}  // namespace

void Window1::bpmfield_TextChange(platform::TextField&) { WriteSecondsPerBeat(*this); }

void Window1::BevelButton12_Action(platform::BevelButton&) {
  RescaleSeconds(bpmsecfield(), [](double v) { return v / 2; });
}

void Window1::BevelButton13_Action(platform::BevelButton&) {
  RescaleSeconds(bpmsecfield(), [](double v) { return v * 2; });
}

void Window1::BevelButton18_Action(platform::BevelButton&) {
  RescaleSeconds(bpmsecfield(), [](double v) { return v * 3; });
}

void Window1::BevelButton19_Action(platform::BevelButton&) {
  RescaleSeconds(bpmsecfield(), [](double v) { return v / 3; });
}

void Window1::BevelButton16_Action(platform::BevelButton&) {
  const double frames = platform::CDbl(ruutukentta().Text()) * platform::CDbl(fpsfield().Text());
  WriteNumber(ruutukentta(), frames, "#");
}

void Window1::BevelButton17_Action(platform::BevelButton&) {
  // Once the text fields have lost the focus, the "t" key taps too.
  if (int64_t(TapClock::Ticks()) - clearfocusticks > kTicksBetweenFocusClearings) {
    platform::ClearFocus();
    clearfocusticks = TapClock::Ticks();
  }
  if (platform::IsContextualClick()) {
    taps.clear();
    lasttap = 0;
    bpmfield().SetText("");
    // Also when the BPM field was empty already and its change handler did not run.
    bpmsecfield().SetText("");
  }
  // Also after a right-click: it is the first tap of the new measurement.
  Tapbpm();
}

void Window1::Tapbpm() {
  const double now = TapClock::Microseconds();
  if (lasttap == 0) {
    lasttap = now;
    return;
  }
  const double d = (now - lasttap) / 1000 / 1000;
  lasttap = now;
  if (d > kLongestTapInterval) {
    taps.clear();
    lasttap = 0;
    return;
  }
  // Two taps within one microsecond come from no hand, and would make the tempo infinite.
  if (!(d > 0)) return;
  taps.push_back(d);
  const double mean = std::accumulate(taps.begin(), taps.end(), 0.0) / double(taps.size());
  const std::string bpm = platform::Format(60 / mean, "#.##");
  // The same BPM again raises no change, but the seconds may have been halved or doubled since.
  if (bpmfield().Text() == bpm)
    WriteSecondsPerBeat(*this);
  else
    bpmfield().SetText(bpm);
}

bool Window1::Event_MouseDown(int x, int y) {
  const platform::TextField& strip = TextField1();
  if (x < strip.Left() && y >= strip.Top() && y <= strip.Top() + strip.Height()) Tapbpm();
  return false;
}

// The older display reads `taps` as tap times in microseconds; nothing calls it.
void Window1::todisplaytapbpm() {
  if (taps.size() < 2) return;
  double sum = 0;
  for (size_t i = 1; i < taps.size(); ++i) {
    const double d = (taps[i] - taps[i - 1]) / 1000 / 1000;
    if (d > kLongestOlderDisplayInterval) {
      taps.clear();
      return;
    }
    sum += d;
  }
  const double mean = sum / double(taps.size() - 1);
  // Equal times give no tempo at all; falling times give a negative one, shown as it is.
  if (mean == 0) return;
  WriteNumber(TextField1(), 60 / mean, "000.0");
}
