// The tempo calculator: BPM to seconds, the seconds buttons, seconds to frames, and tap tempo
// from the "tap" button, the "t" key and the tap strip, on a clock the test sets.
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "app/window1_qt.h"
#include "editor/tap_clock.h"
#include "platform/ui/events.h"
#include "tests/editor/list_fixture.h"

namespace {

// Each test runs against a tap clock this fixture controls, so tap intervals and focus-clearing
// ticks are exact numbers instead of wall-clock time.
class TempoTest : public ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    // Both installed lambdas read the fixture's own fields, so a test moves time by assigning
    // microseconds or ticks; the returned clock is kept for TearDown.
    previousClock_ = TapClock::Install({[this] { return microseconds; }, [this] { return ticks; }});
  }
  void TearDown() override {
    // The saved clock goes back before the base fixture tears down, so later tests do not read
    // fields of a destroyed fixture.
    TapClock::Install(std::move(previousClock_));
    ListTest::TearDown();
  }

  // One tap at `seconds` through the window's tap method.
  void TapAt(double seconds) {
    // Tap times are kept in microseconds, so 10.5 seconds becomes 10500000.
    microseconds = seconds * 1e6;
    window->Tapbpm();
  }
  void PressTap(bool contextual = false) {
    // While the scope lives, the push counts as a contextual (right) click when the flag is true.
    platform::ContextualClickScope scope(contextual);
    window->BevelButton17().Push();
  }
  std::string Bpm() { return window->bpmfield().Text(); }
  std::string Seconds() { return window->bpmsecfield().Text(); }

  // Read by the installed clock as the tap time; a test sets it before each tap.
  double microseconds = 0;
  // Read by the installed clock as the tick count that throttles focus clearing.
  int32_t ticks = 0;

private:
  TapClock previousClock_;
};

struct TapCase {
  const char* name;
  std::vector<double> times;  // seconds
  std::vector<std::string> bpm, seconds;  // the fields after each tap
  // Size of window->taps after the last tap, checked once per case.
  size_t intervals;  // taps kept at the end
};

}  // namespace

TEST_F(TempoTest, TapsShowTheMeanOfEveryIntervalSinceTheLastRestart) {
  const std::vector<TapCase> cases{
      {"first, one interval, then the mean", {10, 10.5, 11.5}, {"", "120", "80"}, {"", "0.5", "0.75"}, 2},
      {"an interval of exactly 3 s counts", {10, 13}, {"", "20"}, {"", "3"}, 1},
      {"a longer one restarts and two more taps are needed",
       {10, 10.5, 13.500001, 14, 14.4},
       {"", "120", "120", "120", "150"},
       {"", "0.5", "0.5", "0.5", "0.4"},
       1},
      {"no moving window",
       {10, 11, 11.5, 12, 12.5, 13},
       {"", "60", "80", "90", "96", "100"},
       {"", "1", "0.75", "0.667", "0.625", "0.6"},
       5},
      {"two decimals of BPM", {10, 10.7}, {"", "85.71"}, {"", "0.7"}, 1},
      {"taps in one microsecond are no interval", {10, 10.5, 10.5, 11}, {"", "120", "120", "120"},
       {"", "0.5", "0.5", "0.5"}, 2},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing taps, setting lasttap to 0 and emptying the BPM field (which also empties the
    // seconds field) makes each case start with no previous tap.
    window->taps.clear();
    window->lasttap = 0;
    window->bpmfield().SetText("");
    for (size_t i = 0; i < c.times.size(); ++i) {
      SCOPED_TRACE(i);
      TapAt(c.times[i]);
      EXPECT_EQ(Bpm(), c.bpm[i]);
      EXPECT_EQ(Seconds(), c.seconds[i]);
    }
    EXPECT_EQ(window->taps.size(), c.intervals);
  }
}

TEST_F(TempoTest, ALongIntervalReturnsToNoPreviousTap) {
  TapAt(10);
  TapAt(10.5);
  // The 3.5 s interval is longer than 3 s, so the taps drop back to the state before any tap, but
  // the fields keep their last result.
  TapAt(14);
  EXPECT_TRUE(window->taps.empty());
  EXPECT_EQ(window->lasttap, 0);
  EXPECT_EQ(Bpm(), "120") << "the BPM field keeps its text";
}

TEST_F(TempoTest, EveryTapRewritesTheSecondsEvenForTheSameBpm) {
  TapAt(10);
  TapAt(10.5);
  // The halving button turns 0.5 into 0.25, so the next tap must visibly write the seconds again.
  window->BevelButton12().Push();
  ASSERT_EQ(Seconds(), "0.25");
  TapAt(11);
  EXPECT_EQ(Bpm(), "120");
  EXPECT_EQ(Seconds(), "0.5");
}

TEST_F(TempoTest, ARightClickOnTapEmptiesBothFieldsAndIsTheFirstTap) {
  TapAt(10);
  TapAt(10.5);
  microseconds = 20e6;
  PressTap(/*contextual=*/true);
  EXPECT_EQ(Bpm(), "");
  EXPECT_EQ(Seconds(), "");
  EXPECT_TRUE(window->taps.empty());
  // The contextual press itself counts as the first tap of a new run.
  EXPECT_EQ(window->lasttap, 20e6);
  microseconds = 20.4e6;
  PressTap();
  // One interval of 0.4 s gives 60 / 0.4 = 150.
  EXPECT_EQ(Bpm(), "150");
  // A plain press goes on measuring.
  microseconds = 21e6;
  PressTap();
  // Intervals 0.4 and 0.6 average 0.5 s, which gives 120 BPM.
  EXPECT_EQ(Bpm(), "120");
  EXPECT_EQ(window->taps.size(), 2u);

  // Seconds the user typed go too, though the BPM field was empty already.
  window->bpmfield().SetText("");
  window->bpmsecfield().SetText("0.25");
  PressTap(true);
  EXPECT_EQ(Seconds(), "");
}

TEST_F(TempoTest, TheTKeyAndTheTapStripTapAndOtherInputDoesNot) {
  for (const char* key : {"t", "T", " ", "x", "\r"}) {
    SCOPED_TRACE(key);
    window->lasttap = 0;
    microseconds = 5e6;
    // The key handler returns false for every key, including the ones that tap.
    EXPECT_FALSE(window->Event_KeyDown(key));
    // Only "t" and "T" record a tap, at the clock's 5 s.
    EXPECT_EQ(window->lasttap, std::string(key) == "t" || std::string(key) == "T" ? 5e6 : 0);
  }
  struct Click {
    int x, y;
    bool taps;
  };
  // The strip is the band beside the hidden field at 850, 365, 80 by 22, both ends included.
  const std::vector<Click> clicks{{0, 365, true},   {0, 387, true},   {0, 364, false},
                                  {0, 388, false},  {849, 376, true}, {850, 376, false}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    window->lasttap = 0;
    // Clicks in the strip tap, clicks outside it do not, and the handler returns false for both.
    EXPECT_FALSE(window->Event_MouseDown(c.x, c.y));
    EXPECT_EQ(window->lasttap != 0, c.taps);
  }
}

TEST_F(TempoTest, AClickOnTheWindowsBackgroundInTheStripTaps) {
  ShowWindow();
  QWidget& content = window->Internals().Content();
  int x = 0;
  while (x < content.width() && content.childAt(x, 376) != nullptr) ++x;
  ASSERT_LT(x, content.width()) << "no background in the tap strip";
  microseconds = 3e6;
  QTest::mouseClick(&content, Qt::LeftButton, {}, QPoint(x, 376));
  EXPECT_EQ(window->lasttap, 3e6);
  window->lasttap = 0;
  // Row 360 lies above the strip's top edge at 365.
  QTest::mouseClick(&content, Qt::LeftButton, {}, QPoint(x, 360));
  EXPECT_EQ(window->lasttap, 0);
}

TEST_F(TempoTest, TapClearsTheFocusAtMostOnceIn900Ticks) {
  ShowWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window->Internals().Widget()));
  auto focusField = [&] {
    window->bpmfield().SetFocus();
    return window->bpmfield().HasFocus();
  };
  struct Press {
    int32_t ticks;
    bool clears;
  };
  // Pressed in this order: the first press needs Ticks above 900, later ones 900 after the last
  // clearing.
  for (const Press& p : std::vector<Press>{{900, false}, {901, true}, {1801, false}, {1802, true}}) {
    SCOPED_TRACE(p.ticks);
    // The field is focused again before each press, so each press is judged from a focused state.
    ASSERT_TRUE(focusField());
    ticks = p.ticks;
    PressTap();
    EXPECT_EQ(!window->bpmfield().HasFocus(), p.clears);
  }
  EXPECT_EQ(window->clearfocusticks, 1802);
}

TEST_F(TempoTest, OnceTheFocusIsClearedTheTKeyTaps) {
  ShowWindow();
  QWindow* handle = window->Internals().Widget().windowHandle();
  ASSERT_TRUE(QTest::qWaitForWindowActive(handle));
  window->bpmfield().SetFocus();
  ASSERT_TRUE(window->bpmfield().HasFocus());
  microseconds = 1e6;
  // The key goes to the focused field as typed text, so it does not tap.
  QTest::keyClick(handle, Qt::Key_T);
  EXPECT_EQ(window->lasttap, 0) << "a focused field takes the key";
  EXPECT_EQ(Bpm(), "t");

  // 1000 ticks is above 900, so this press clears the focus.
  ticks = 1000;
  microseconds = 2e6;
  PressTap();  // clears the focus, and taps
  ASSERT_FALSE(window->bpmfield().HasFocus());
  microseconds = 2.5e6;
  QTest::keyClick(handle, Qt::Key_T);
  // The key tap at 2.5 s follows the press at 2 s: 0.5 s gives 120.
  EXPECT_EQ(Bpm(), "120");
}

TEST_F(TempoTest, BpmFieldWritesSecondsPerBeat) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"120", "0.5"}, {"90", "0.667"}, {"60", "1"}, {"-120", "-0.5"}, {"120 bpm", "0.5"},
      {"0", ""},      {"", ""},        {"fast", ""}, {"200000", "0"},
  };
  for (const auto& [bpm, seconds] : cases) {
    SCOPED_TRACE(bpm);
    // Setting "7" first means every case changes the text, and the stale seconds text must be
    // replaced, so an empty result shows the field was written.
    window->bpmfield().SetText("7");
    window->bpmsecfield().SetText("stale");
    window->bpmfield().SetText(bpm);
    EXPECT_EQ(Seconds(), seconds);
  }
}

TEST_F(TempoTest, SecondsButtonsKeepThreeDecimalsAndLeaveTheBpm) {
  using Button = platform::BevelButton& (Window1::*)();
  struct Case {
    Button button;
    const char* caption;
    std::string before, after;
  };
  const std::vector<Case> cases{
      {&Window1::BevelButton12, "/2", "1", "0.5"},       {&Window1::BevelButton13, "*2", "0.333", "0.666"},
      {&Window1::BevelButton18, "*3", "0.333", "0.999"}, {&Window1::BevelButton19, "/3", "1", "0.333"},
      {&Window1::BevelButton12, "/2", "0.001", "0.001"}, {&Window1::BevelButton19, "/3", "0.001", "0"},
      {&Window1::BevelButton13, "*2", "", "0"},          {&Window1::BevelButton18, "*3", "beat", "0"},
      {&Window1::BevelButton12, "/2", "1e999", "1e999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " on " + c.before);
    Window1& w = *window;
    // Checking the caption first makes sure each accessor is the button the case means.
    ASSERT_EQ((w.*c.button)().Caption(), c.caption);
    w.bpmfield().SetText("100");
    w.bpmsecfield().SetText(c.before);
    (w.*c.button)().Push();
    EXPECT_EQ(Seconds(), c.after);
    EXPECT_EQ(Bpm(), "100");
  }
  // A press and its inverse need not give back the start.
  window->bpmsecfield().SetText("1");
  window->BevelButton19().Push();
  window->BevelButton18().Push();
  // 1 / 3 shows as 0.333, and 0.333 * 3 is 0.999, not 1.
  EXPECT_EQ(Seconds(), "0.999");
}

TEST_F(TempoTest, FromSecondsTurnsSecondsIntoFramesAtTheFps) {
  struct Case {
    std::string seconds, fps, frames;
  };
  // Frames are seconds times fps, rounded: 1.5 * 29.97 = 44.955 gives 45, and 0.3 * 25 = 7.5 gives
  // 8; unreadable input gives 0.
  for (const Case& c : std::vector<Case>{{"10", "25", "250"},
                                         {"1.5", "29.97", "45"},
                                         {"0.3", "25", "8"},
                                         {"", "25", "0"},
                                         {"10", "", "0"},
                                         {"ten", "25", "0"},
                                         {"2", "-25", "-50"}}) {
    SCOPED_TRACE(c.seconds + " s at " + c.fps);
    window->ruutukentta().SetText(c.seconds);
    window->fpsfield().SetText(c.fps);
    window->BevelButton16().Push();
    EXPECT_EQ(window->ruutukentta().Text(), c.frames);
  }
}

TEST_F(TempoTest, OlderDisplayReadsTapTimesInMicroseconds) {
  struct Case {
    const char* name;
    std::vector<double> taps;
    std::string shown;
    size_t left;
  };
  // Times are absolute microseconds and the tempo is 60 over the mean interval, shown as three
  // digits and one decimal: the intervals 1, 1 and -0.5 s average 0.5 s, which gives 120.0, and
  // intervals summing to zero give no tempo.
  const std::vector<Case> cases{
      {"no taps", {}, "keep", 0},
      {"one tap", {1e6}, "keep", 1},
      {"two half-second intervals", {0, 5e5, 1e6}, "120.0", 3},
      {"an interval of exactly 5 s", {0, 5e6}, "012.0", 2},
      {"a longer one empties the taps", {0, 1e6, 7e6}, "keep", 0},
      {"equal times give no tempo", {7, 7}, "keep", 2},
      {"intervals that cancel out give no tempo", {0, 1e6, 0}, "keep", 3},
      {"falling times give a negative tempo", {1e6, 5e5}, "-120.0", 2},
      {"a negative mean of two intervals", {2e6, 1e6, 5e5}, "-080.0", 3},
      {"one falling interval among rising ones", {0, 1e6, 2e6, 1.5e6}, "120.0", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "keep" stays in the field whenever no tempo is computed.
    window->TextField1().SetText("keep");
    // The tap times are assigned directly, bypassing the clock.
    window->taps = c.taps;
    window->todisplaytapbpm();
    EXPECT_EQ(window->TextField1().Text(), c.shown);
    EXPECT_EQ(window->taps.size(), c.left);
  }
}
