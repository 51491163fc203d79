// The preview player through the real main window: loading, the file-start buttons, the "File
// start" field, Cue, play and pause, the end stop, the timeline, "test" and the window's keys.
#include <QKeyEvent>
#include <cmath>
#include <vector>

#include "app/window1_qt.h"
#include "platform/ui/controls_qt.h"
#include "platform/media/movie.h"
#include "tests/editor/player_fixture.h"

namespace playertest {
namespace {

// 50 frames at 25 fps, so 2.0 seconds.
constexpr double kDuration = kFrames / kFps;

TEST_F(PlayerTest, LoadingAClipSizesThePlayerToItsAspectAndCuesToItsFileStart) {
  // The player's width before any clip is loaded.
  ASSERT_EQ(player().Width(), 278);
  AddClip(TheFixtures().numbered, 0.4);
  ASSERT_TRUE(player().Movie());
  EXPECT_EQ(player().Movie(), player().moviep);
  EXPECT_EQ(player().ff, w().fft[0]);
  EXPECT_EQ(player().Width(), 278);
  // The height is truncated: 278 × 120 / 160 = 208.5, which becomes 208.
  EXPECT_EQ(player().Height(), 208);  // 120/160 of 278 is 208.5
  // The position is the file start. 0.4 s × 25 fps gives frame 10.
  EXPECT_NEAR(player().Position(), 0.4, 1e-9);
  EXPECT_NEAR(player().Duration(), kDuration, 0.01);
  EXPECT_FALSE(player().isplaying);
  EXPECT_EQ(FrameShown(), 10);

  // Another clip of another aspect resizes the player again; the width stays.
  AddClip(TheFixtures().wide, 1.0);
  // 278 × 90 / 320 = 78.1875, which truncates to 78. A start of 1.0 s gives frame 25 of the wide
  // clip.
  EXPECT_EQ(player().Height(), 78);  // 90/320 of 278 is 78.1875
  EXPECT_EQ(FrameNumberOf(*player().FrameShown(), kWideRed), 25);
}

TEST_F(PlayerTest, SetStoresTheTimelinePositionAsTheFileStartAndRedraws) {
  folderitemandPtr clip = AddClip(TheFixtures().numbered);
  // The timeline takes a fraction of the duration: 0.5 × 2 s = 1.0 s, which is frame 25.
  w().timeline1_setTime(w().timeline1(), 0.5);
  EXPECT_NEAR(player().Position(), kDuration / 2, 1e-9);
  EXPECT_EQ(FrameShown(), 25);
  // BevelButton8 copies the player's position into the clip's start time, and the redraw writes it
  // to the field as "1".
  w().BevelButton8().Push();
  EXPECT_NEAR(clip->startTime, 1.0, 1e-9);
  EXPECT_EQ(w().filestartf().Text(), "1");
}

TEST_F(PlayerTest, FrameButtonsMoveTheFileStartByAFrameLengthUnclampedAndCue) {
  struct Case {
    const char* name;
    double start;
    platform::BevelButton& (Window1::*button)();
    double expectedStart;
    int expectedFrame;  // the player cannot go before 0
    const char* expectedField;
  };
  // Each button moves the start by 0.08 s. 0.4 − 0.08 = 0.32 gives frame 8, and 0.4 + 0.08 = 0.48
  // gives frame 12. Near the start, 0.05 − 0.08 leaves the start time at −0.03 while the player
  // stops at 0.
  const Case cases[] = {
      {"< F near the start", 0.05, &Window1::BevelButton9, 0.05 - 0.08, 0, "-0.03"},
      {"< F", 0.4, &Window1::BevelButton9, 0.32, 8, "0.32"},
      {">F", 0.4, &Window1::BevelButton10, 0.48, 12, "0.48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folderitemandPtr clip = AddClip(TheFixtures().numbered, c.start);
    // Playing first lets the case show that the button stops playback.
    player().Play();
    ASSERT_TRUE(player().isplaying);
    (w().*c.button)().Push();
    EXPECT_FALSE(player().isplaying) << "the button stops the player";
    EXPECT_NEAR(clip->startTime, c.expectedStart, 1e-9);
    // The start time may be negative, but the player's position is clamped at 0.
    EXPECT_NEAR(player().Position(), std::max(c.expectedStart, 0.0), 1e-9);
    EXPECT_EQ(FrameShown(), c.expectedFrame);
    EXPECT_EQ(w().filestartf().Text(), c.expectedField) << "redrawn";
  }
}

TEST_F(PlayerTest, CueReturnsToTheFileStartWithoutRedrawingTheEditor) {
  folderitemandPtr clip = AddClip(TheFixtures().numbered, 0.8);
  // 0.9 of 2 s is 1.8 s, away from the file start, so the cue's effect is visible.
  w().timeline1_setTime(w().timeline1(), 0.9);
  player().Play();
  w().filestartf().SetText("typed");
  // BevelButton6 cues back to 0.8 s, which is frame 20. The untouched "typed" text and start time
  // show that the field was neither redrawn nor parsed.
  w().BevelButton6().Push();
  EXPECT_FALSE(player().isplaying);
  EXPECT_NEAR(player().Position(), 0.8, 1e-9);
  EXPECT_EQ(FrameShown(), 20);
  EXPECT_EQ(w().filestartf().Text(), "typed");
  EXPECT_NEAR(clip->startTime, 0.8, 1e-9);
}

TEST_F(PlayerTest, FileStartFieldAppliesOnLeavingAndOnReturnOrEnterOnly) {
  struct Case {
    const char* text;
    const char* key;  // nullptr: the field loses the focus
    // −100 serves as the sentinel meaning "unchanged".
    double expectedStart;  // < -10: unchanged
  };
  // Empty, 0 and text that is no number take the player's position (1.2 here).
  const Case cases[] = {
      {"0.6", nullptr, 0.6}, {"0.6", "\r", 0.6},   {"0.6", "\x03", 0.6}, {"0.6", "a", -100},
      {"", nullptr, 1.2},    {"0", "\r", 1.2},     {"abc", nullptr, 1.2}, {"-0.5", nullptr, -0.5},
  };
  // Each case adds a fresh clip with start 0.2, so cases do not affect one another.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + (c.key ? c.key : "lost focus"));
    folderitemandPtr clip = AddClip(TheFixtures().numbered, 0.2);
    // The fallback position: empty text, "0" and text that is not a number all resolve to 1.2.
    player().SetPosition(1.2);
    w().filestartf().SetText(c.text);
    if (c.key == nullptr) {
      w().filestartf().Event_LostFocus();
    } else {
      // A false return means the window does not consume the key, so the field still gets it.
      EXPECT_FALSE(w().filestartf().Event_KeyDown(c.key)) << "the field still receives the key";
    }
    // Sentinel cases expect the clip's original 0.2 start.
    const double expected = c.expectedStart < -10 ? 0.2 : c.expectedStart;
    EXPECT_NEAR(clip->startTime, expected, 1e-9);
    if (c.expectedStart > -10) {
      // The player is cued to the new start, clamped at 0, so −0.5 puts it at 0.
      EXPECT_NEAR(player().Position(), std::max(expected, 0.0), 1e-9) << "cued";
    }
    // The typed text stays, because applying the value does not redraw the editor.
    EXPECT_EQ(w().filestartf().Text(), c.text) << "no redraw";
  }
}

TEST_F(PlayerTest, PlayAdvancesInRealTimeAndPauseHolds) {
  AddClip(TheFixtures().numbered, 0.2);
  // BevelButton7 toggles between play and pause.
  w().BevelButton7().Push();
  EXPECT_TRUE(player().isplaying);
  QTest::qWait(400);
  w().BevelButton7().Push();
  EXPECT_FALSE(player().isplaying);
  const double stoppedAt = player().Position();
  // About 0.4 s of real play from 0.2 s. The 0.3 s lower bound leaves slack for timer jitter.
  EXPECT_GT(stoppedAt, 0.2 + 0.3);
  EXPECT_LT(stoppedAt, kDuration);
  const int frame = FrameShown();
  // The shown frame tracks the position within one frame. For example, 0.62 s × 25 = 15.5, which
  // truncates to 15.
  EXPECT_NEAR(frame, int(stoppedAt * kFps), 1);
  QTest::qWait(150);
  // Exact equality holds because a paused player must not move at all.
  EXPECT_EQ(player().Position(), stoppedAt) << "paused";
  EXPECT_EQ(FrameShown(), frame);
}

TEST_F(PlayerTest, TheTimerStopsPlaybackJustBeforeTheEnd) {
  AddClip(TheFixtures().numbered);
  // Calls the handler directly instead of waiting for the timer to fire.
  auto tick = [&] { w().Timer1_Action(static_cast<Window1Classes::Timer1&>(w().Timer1())); };
  struct Case {
    double position;
    bool stops;
  };
  // Uses the player's own duration, so the comparisons against end are exact.
  const double end = player().Duration();
  // The stop threshold is 0.03 s before the end: 0.031 before keeps playing, and 0.029 before
  // stops.
  for (const Case& c : {Case{end - 0.1, false}, Case{end - 0.031, false}, Case{end - 0.029, true}, Case{end, true}}) {
    SCOPED_TRACE(c.position);
    player().SetPosition(c.position);
    w().BevelButton7().Push();
    ASSERT_TRUE(player().isplaying);
    // Starting playback may move the position, so it is set again before the tick.
    player().SetPosition(c.position);  // as if no time had passed
    tick();
    EXPECT_EQ(player().isplaying, !c.stops);
    player().Stop();
  }

  // In real time, through the window's own timer: a tick that finds the player within 0.03 s of
  // the end stops it there, before the player's own stop at the end. Whether a tick falls into
  // that window is chance, so playback is repeated until one does.
  platform::Timer& timer = w().Timer1();
  // Keeps the original action. The wrapper calls it and notes whether that tick was the one that
  // stopped the player.
  const auto connected = timer.Action;
  bool stoppedByTick = false;
  double stoppedAt = -1;
  timer.Action = [&] {
    const bool wasPlaying = player().isplaying;
    connected();
    if (wasPlaying && !player().isplaying) {
      stoppedByTick = true;
      stoppedAt = player().Position();
    }
  };
  int stopsBeforeTheEnd = 0;
  // At most 12 runs. The loop ends at the first tick that stops playback strictly before the end.
  for (int run = 0; run < 12 && stopsBeforeTheEnd == 0; ++run) {
    SCOPED_TRACE(run);
    stoppedByTick = false;
    // (2 − 0.2) / 2 = 0.9, which starts playback 0.2 s before the end.
    w().timeline1_setTime(w().timeline1(), (kDuration - 0.2) / kDuration);
    w().BevelButton7().Push();
    ASSERT_TRUE(player().isplaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player().isplaying; }, 5000));
    if (!stoppedByTick) {
      // When the player stops by itself, the run is retried.
      EXPECT_EQ(player().Position(), end) << "the player's own stop is at the end";
      continue;
    }
    EXPECT_GE(stoppedAt, end - 0.03 - 1e-9);
    EXPECT_LE(stoppedAt, end);
    // A bool adds 1 only for a stop strictly before the end. A tick stop exactly at the end does
    // not count.
    stopsBeforeTheEnd += stoppedAt < end;
  }
  // Restores the original action, because the wrapper refers to this test's locals.
  timer.Action = connected;
  // Exactly 1, because the loop exits after the first counted stop.
  EXPECT_EQ(stopsBeforeTheEnd, 1) << "no tick stopped the player within 0.03 s of the end";
}

TEST_F(PlayerTest, DraggingTheTimelineSeeksAClampedFractionAndAPressAloneDoesNot) {
  AddClip(TheFixtures().numbered, 0.4);
  timeline& bar = w().timeline1();
  std::vector<double> raised;
  // Wraps the handler so each fraction the bar raises is recorded, then passed on unchanged.
  const auto handler = bar.setTime;
  bar.setTime = [&](double f) {
    raised.push_back(f);
    handler(f);
  };
  const int barWidth = bar.Width();
  struct Case {
    int x;
    double fraction;
  };
  // Positions beyond either edge clamp to 0 and 1. The tolerance is one pixel of the bar,
  // 1/barWidth.
  for (const Case& c : {Case{barWidth / 2, 0.5}, Case{-40, 0.0}, Case{barWidth + 100, 1.0}, Case{barWidth / 4, 0.25}}) {
    SCOPED_TRACE(c.x);
    raised.clear();
    DragTimelineTo(c.x);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NEAR(raised[0], c.fraction, 1.0 / barWidth);
    // One pixel of bar in time is kDuration / barWidth, for example 2 / 252 ≈ 0.008 s.
    EXPECT_NEAR(player().Position(), c.fraction * kDuration, kDuration / barWidth);
  }
  player().SetPosition(0.4);
  raised.clear();
  // A click is a press and a release with no move in between, so the bar must raise nothing.
  QTest::mouseClick(platform::WidgetOf(bar), Qt::LeftButton, {}, QPoint(200, 8));
  EXPECT_TRUE(raised.empty());
  EXPECT_NEAR(player().Position(), 0.4, 1e-9) << "a press without a drag does not seek";
}

TEST_F(PlayerTest, TheTimerTickDrawsTheBarAtThePlayersFraction) {
  AddClip(TheFixtures().numbered);
  timeline& bar = w().timeline1();
  ASSERT_EQ(bar.Width(), 252);
  struct Case {
    double fraction;
    int filled;  // black columns of the 252-pixel bar
  };
  // Filled columns are fraction × 252, so 0.5 fills 126.
  for (const Case& c : {Case{0.5, 126}, Case{0.0, 0}, Case{1.0, 252}}) {
    const double fraction = c.fraction;
    const int filled = c.filled;
    SCOPED_TRACE(fraction);
    player().PositionPercent(fraction);
    // A direct tick copies the player's fraction into the bar and redraws it.
    w().Timer1_Action(static_cast<Window1Classes::Timer1&>(w().Timer1()));
    EXPECT_NEAR(bar.value, fraction, 1e-9);
    platform::PicturePtr surface = bar.Surface();
    // For 0.5, columns 0 and 63 fall in the black part, while 128 and 251 stay white.
    for (int x : {0, 63, 128, 251}) {
      SCOPED_TRACE(x);
      EXPECT_EQ(surface->Pixel(x, 0), 0xFFFFFFu) << "the top two rows stay white";
      EXPECT_EQ(surface->Pixel(x, bar.Height() / 2), x < filled ? 0u : 0xFFFFFFu);
      EXPECT_EQ(surface->Pixel(x, bar.Height() - 1), 0xFFFFFFu);
    }
  }
}

TEST_F(PlayerTest, AFileThatIsNoMovieGivesAnEmptyPlayerThatNothingBreaks) {
  AddClip(TheFixtures().numbered, 0.4);
  // The height left by the previous movie, which the file without a movie must not change.
  const int height = player().Height();
  folderitemandPtr clip = AddClip(TheFixtures().notMovie, 0.3);
  EXPECT_EQ(player().ff, clip);
  EXPECT_FALSE(player().Movie());
  EXPECT_FALSE(player().moviep);
  EXPECT_EQ(player().Height(), height) << "no movie to size it by";
  EXPECT_EQ(player().Duration(), 0);
  EXPECT_EQ(player().Positionpercent(), 0);
  EXPECT_FALSE(player().FrameShown());

  w().BevelButton7().Push();
  EXPECT_FALSE(player().isplaying) << "nothing to play";
  w().Timer1_Action(static_cast<Window1Classes::Timer1&>(w().Timer1()));
  EXPECT_EQ(w().timeline1().value, 0);
  w().timeline1_setTime(w().timeline1(), 0.7);
  EXPECT_EQ(player().Position(), 0);
  w().BevelButton8().Push();
  // The empty player's position is 0.
  EXPECT_EQ(clip->startTime, 0) << "Set takes the empty player's position";
  w().BevelButton10().Push();
  // ">F" still adds 0.08 s to the start when no movie is loaded.
  EXPECT_NEAR(clip->startTime, 0.08, 1e-9);
  w().BevelButton11().Push();
  // BevelButton11 is the "test" button.
  EXPECT_FALSE(w().Canvas1().Backdrop()) << "\"test\" has no movie to copy from";
}

TEST_F(PlayerTest, WithoutAClipTheButtonsOnlyStopThePlayer) {
  EXPECT_FALSE(player().ff);
  // Buttons 6 through 11, pushed with no clip loaded.
  for (auto button : {&Window1::BevelButton6, &Window1::BevelButton7, &Window1::BevelButton8, &Window1::BevelButton9,
                      &Window1::BevelButton10, &Window1::BevelButton11}) {
    (w().*button)().Push();
    EXPECT_FALSE(player().isplaying);
  }
  w().filestartf().SetText("2");
  // Leaving the field with no clip must not create or load one.
  w().filestartf().Event_LostFocus();
  EXPECT_FALSE(player().ff);
  EXPECT_FALSE(w().Canvas1().Backdrop());
}

TEST_F(PlayerTest, TestButtonCopiesTheFrameAtThePositionIn25000thsIntoTheBackdrop) {
  // 0.04 s × 25000 = 1000 units. In a scale of 2500 that is 0.4 s, which is frame 10.
  AddClip(TheFixtures().numbered, 0.04);
  w().BevelButton11().Push();
  platform::PicturePtr backdrop = w().Canvas1().Backdrop();
  ASSERT_TRUE(backdrop);
  // The backdrop is sized to the player, 278 wide, not to the movie's 160 × 120.
  EXPECT_EQ(backdrop->Width(), player().Width());
  EXPECT_EQ(backdrop->Height(), player().Height());
  // 0.04 s counts as 1000 units; in the movie's scale of 2500 that is 0.4 s, frame 10.
  EXPECT_EQ(FrameNumberOf(*backdrop), 10);
  EXPECT_FALSE(w().Canvas1().pp) << "the button leaves the preview picture alone";
}

TEST_F(PlayerTest, SpaceTogglesThePlayerAndTheTapKeysDoNot) {
  AddClip(TheFixtures().numbered);
  // Space toggles playback but is reported as not consumed.
  EXPECT_FALSE(w().Event_KeyDown(" "));
  EXPECT_TRUE(player().isplaying);
  // None of these keys toggles the player, so it is still playing after each one.
  for (const char* key : {"t", "T", "x", "\r"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(w().Event_KeyDown(key));
    EXPECT_TRUE(player().isplaying);
  }
  // The real key press on the window reaches the same handler.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  // A real Qt key event on the top widget reaches the same handler and toggles playback back off.
  QApplication::sendEvent(&w().Internals().Widget(), &space);
  EXPECT_FALSE(player().isplaying);
}

TEST_F(PlayerTest, ClearingTheListEmptiesThePlayerButKeepsItsClip) {
  folderitemandPtr clip = AddClip(TheFixtures().numbered, 0.4);
  player().Play();
  // Clearing stops and unloads the movie but leaves ff pointing at the old clip.
  w().ClearfileList();
  EXPECT_FALSE(player().isplaying);
  EXPECT_FALSE(player().Movie());
  EXPECT_EQ(player().ff, clip);
  // A tick afterwards finds no movie and draws the bar at 0.
  w().Timer1_Action(static_cast<Window1Classes::Timer1&>(w().Timer1()));
  EXPECT_EQ(w().timeline1().value, 0) << "an empty bar";
}

}  // namespace
}  // namespace playertest
