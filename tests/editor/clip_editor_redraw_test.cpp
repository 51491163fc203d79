// The clip editor redraw: quiet setters and plain assignments, the size-and-rate label, the
// colour rectangle, and the width rule of "Scale Mov frames to output size".
#include <QTest>

#include "engine/module1.h"
#include "platform/ui/controls_qt.h"
#include "tests/editor/list_fixture.h"

using Names = std::vector<std::string>;

namespace {
// The handlers the redraw may run: the zoom fields' and the sliders' every-change labels.
const Names kRedrawHandlers{"bslider_ValueChangedAny", "cslider_ValueChangedAny", "zoomf_TextChange",
                            "zoomxfield_TextChange", "zoomyfield_TextChange"};
}  // namespace

// A quiet set shows a clip's values without running the handlers that store into the clip; only
// the listed label handlers may run.
TEST_F(ListTest, RedrawUsesQuietSettersAndPlainAssignmentsWhereEachBelongs) {
  folderitemandPtr clip = AddMovieClip(SharedMovies().w64);
  clip->gettingthere = {12.5, 0};
  clip->incrementwithothermov = true;
  clip->startTime = 0.0833;
  clip->brightness = -20;
  clip->contrast = 40;
  clip->zoomv = 150.4;
  clip->zoomx = 33.4;
  clip->zoomy = 66.6;
  // Cleared so that only the handlers run by the redraw are recorded.
  calls.clear();
  window->fileeditnavi(1000);

  // Removed because its ticks depend on event processing, not on the redraw.
  std::erase(calls, "Timer1_Action");  // the preview timer ticks whenever events are processed
  // The whole vector is compared, so any extra, missing or reordered handler fails the check.
  EXPECT_EQ(calls, kRedrawHandlers) << "no stored-value handler runs for a quiet set";
  EXPECT_EQ(Label(), "1/1 w64.mov");
  EXPECT_EQ(window->gettingthereforfile(0).Text(), "12.5");
  EXPECT_EQ(window->gettingthereforfile(1).Text(), "0");
  EXPECT_TRUE(window->incrementwithotherb().Value());
  // Times show two decimals, so the 0.0833 start becomes "0.08".
  EXPECT_EQ(window->filedurationf().Text(), "0.12");
  EXPECT_EQ(window->filestartf().Text(), "0.08");
  // Shown as width x height @ fps, all read from the movie.
  EXPECT_EQ(window->filewhfps().Text(), "64x48 @ 25");
  EXPECT_EQ(window->bslider().Value(), -20);
  EXPECT_EQ(window->Label25().Text(), "Brightness -20");
  EXPECT_EQ(window->Label26().Text(), "Contrast 40");
  // Zoom fields show rounded whole numbers: 150.4 shows "150", 33.4 shows "33", and 66.6 is stored
  // back as 67, not truncated to 66.
  EXPECT_EQ(window->zoomf().Text(), "150");
  EXPECT_EQ(window->zoomxfield().Text(), "33");
  // Showing a clip stores back the whole numbers it shows.
  EXPECT_EQ(clip->zoomv, 150);
  EXPECT_EQ(clip->zoomx, 33);
  EXPECT_EQ(clip->zoomy, 67);
  EXPECT_EQ(clip->brightness, -20);
  // Values outside the zoom fields are stored back unchanged, so 12.5 keeps its fraction.
  EXPECT_EQ(clip->gettingthere[0], 12.5);
}

TEST_F(ListTest, AZoomAlreadyShownIsStillStoredAsItsWholeNumber) {
  // The first clip leaves "33" in the zoom-x field, so showing the second clip's 33.4 sets the
  // same text "33" again.
  AddMovieClip(SharedMovies().w64)->zoomx = 33;
  folderitemandPtr second = AddMovieClip(SharedMovies().w64b);
  second->zoomx = 33.4;
  window->fileeditnavi(1000);
  ASSERT_EQ(window->zoomxfield().Text(), "33");
  window->fileeditnavi(1);
  // The whole number is stored even though the field's text did not change.
  EXPECT_EQ(second->zoomx, 33);
}

TEST_F(ListTest, TheSizeAndRateLabelShowsWholeAndFractionalRates) {
  struct Case {
    std::filesystem::path movie;
    const char* label;
  };
  // A whole rate shows without decimals ("25"), and a fractional one as "29.97".
  for (const Case& c : {Case{SharedMovies().w96, "96x32 @ 29.97"}, Case{SharedMovies().w80, "80x48 @ 25"}}) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty list, so the shown clip is the only one.
    window->fft.clear();
    AddMovieClip(c.movie);
    window->fileeditnavi(1000);
    EXPECT_EQ(window->filewhfps().Text(), c.label);
  }
}

TEST_F(ListTest, AClipThatIsNoMovieShowsItsStoredValuesAndKeepsTheRateLabel) {
  AddMovieClip(SharedMovies().w80);
  // broken.mov is not a readable movie, so the editor can show only the clip's stored values.
  AddClips({"broken.mov"});
  window->fft[1]->startTime = 2.5;
  window->fileeditnavi(1000);
  window->fileeditnavi(1);
  EXPECT_EQ(Label(), "2/2 broken.mov");
  // With no movie the duration shows "0", while the start shows the stored 2.5.
  EXPECT_EQ(window->filedurationf().Text(), "0");
  EXPECT_EQ(window->filestartf().Text(), "2.5");
  // The rate label keeps the previous movie's text. Only that movie's width, 80, is recorded for
  // the scaling rule.
  EXPECT_EQ(window->filewhfps().Text(), "80x48 @ 25");
  // The player still points at the failed clip.
  EXPECT_EQ(window->qtp1().ff, window->fft[1]);
  EXPECT_EQ(window->filewidthsforscalingtest, std::vector<int32_t>{80});
}

TEST_F(ListTest, RedrawingTheClipThePlayerHoldsLeavesThePlayerAlone) {
  AddMovieClip(SharedMovies().w64);
  window->fileeditnavi(1000);
  window->filewhfps().SetText("kept");
  // Step 0 redraws the clip the player already holds, so the rate label is not rewritten and keeps
  // "kept".
  window->fileeditnavi(0);
  EXPECT_EQ(window->filewhfps().Text(), "kept");
}

TEST_F(ListTest, AnEmptyListShowsADashAndLeavesTheOtherFields) {
  AddMovieClip(SharedMovies().w64)->startTime = 1.25;
  window->fileeditnavi(1000);
  window->fft.clear();
  // A redraw with no clips changes only the navigation label, to "-".
  window->fileeditupdateinformationtofewplaces();
  EXPECT_EQ(Label(), "-");
  EXPECT_EQ(window->filestartf().Text(), "1.25");
  EXPECT_EQ(window->filewhfps().Text(), "64x48 @ 25");
}

TEST_F(ListTest, SolidColourClipsAreMarkedAndShowTheirColour) {
  AddClips({"a.mov", "b.mov", "c.mov", "d.mov"});
  window->fft[1]->hasSolidColorNo = true;
  window->fft[1]->solidColor_bath = platform::RGB(10, 200, 30);
  window->fileeditnavi(1000);
  window->fileeditnavi(1);
  // The second of four clips has a solid colour: its label is marked "**", and the rectangle is
  // filled with its colour and enabled.
  EXPECT_EQ(Label(), "**2/4 b.mov");
  EXPECT_EQ(window->mycolor101didsee().FillColor(), platform::RGB(10, 200, 30));
  EXPECT_TRUE(window->mycolor101didsee().Enabled());
  // Moving to a clip without a colour paints the rectangle black and disables it.
  window->fileeditnavi(1);
  EXPECT_EQ(Label(), "3/4 c.mov");
  EXPECT_EQ(window->mycolor101didsee().FillColor(), platform::RGB(0, 0, 0));
  EXPECT_FALSE(window->mycolor101didsee().Enabled());
}

TEST_F(ListTest, TypingIntoAGettingthereFieldKeepsTheTypedTextWhileTheRestIsRedrawn) {
  ShowWindow();
  folderitemandPtr clip = AddMovieClip(SharedMovies().w64);
  clip->gettingthere = {0, 7};
  window->fileeditnavi(1000);
  QWidget* field = platform::WidgetOf(window->gettingthereforfile(0));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  // Texta puts "99" in the other field, so the redraw after the key must restore its stored 7.
  window->gettingthereforfile(1).Texta("99");
  window->fileeditprinttoscreen().SetText("stale");

  // The typed "12." stays in the field as typed. The value 12 is stored, and the other field and
  // the label are redrawn.
  QTest::keyClicks(field, "12.");
  EXPECT_EQ(window->gettingthereforfile(0).Text(), "12.");
  EXPECT_EQ(clip->gettingthere[0], 12);
  EXPECT_EQ(window->gettingthereforfile(1).Text(), "7") << "the other field is redrawn";
  EXPECT_EQ(Label(), "1/1 w64.mov");
  QTest::keyClicks(field, "5");
  EXPECT_EQ(clip->gettingthere[0], 12.5);

  // "12.50" stays as typed; only a redraw from navigation formats it as "12.5".
  QTest::keyClick(field, Qt::Key_0);
  EXPECT_EQ(window->gettingthereforfile(0).Text(), "12.50");
  window->fileeditnavi(0);
  EXPECT_EQ(window->gettingthereforfile(0).Text(), "12.5") << "a redraw from elsewhere formats it";
}

class ScalingRule : public ListTest {
protected:
  // Adds a clip and moves to the last one. For example, with two clips and curfile 0 the step is 2
  // - 1 - 0 = 1.
  void Show(const std::filesystem::path& movie) {
    AddMovieClip(movie);
    window->fileeditnavi(int32_t(window->fft.size()) - 1 - window->curfile);
  }
};

// The rule: once two different widths have been shown, the box is checked.
TEST_F(ScalingRule, TwoWidthsShownCheckTheBox) {
  Show(SharedMovies().w64);
  // w64b has the same width, 64, so the seen widths stay {64}.
  Show(SharedMovies().w64b);
  EXPECT_FALSE(window->CheckBox2().Value()) << "one width only";
  calls.clear();
  Show(SharedMovies().w80);
  EXPECT_TRUE(window->CheckBox2().Value());
  // The check goes through CheckBox2_Action, which sets Module1's flag.
  EXPECT_TRUE(Ran("CheckBox2_Action"));
  EXPECT_TRUE(Module1::scalingbeforeaddtomov);
  // Each width is kept once, in the order it was first seen.
  EXPECT_EQ(window->filewidthsforscalingtest, (std::vector<int32_t>{64, 80}));
}

TEST_F(ScalingRule, ASoundOnlyMovieAddsTheWidthZero) {
  const std::filesystem::path sound = dir / "sound.mov";
  // Builds a one-second, audio-only file with ffmpeg. It still opens as a movie, with width 0.
  ASSERT_TRUE(testsupport::Ffmpeg(
      {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "pcm_s16le", sound.string()}));
  Show(sound);
  ASSERT_TRUE(window->qtp1().Movie());
  EXPECT_EQ(window->filewidthsforscalingtest, std::vector<int32_t>{0});
  EXPECT_FALSE(window->CheckBox2().Value()) << "one width only";
  Show(sound);
  // A repeated width 0 is not added again.
  EXPECT_EQ(window->filewidthsforscalingtest, std::vector<int32_t>{0}) << "a width already seen";
  Show(SharedMovies().w64);
  EXPECT_EQ(window->filewidthsforscalingtest, (std::vector<int32_t>{0, 64}));
  EXPECT_TRUE(window->CheckBox2().Value());
  EXPECT_TRUE(Module1::scalingbeforeaddtomov);
}

TEST_F(ScalingRule, DroppedClipsCountOnlyOnceShown) {
  // A drop shows only its first clip, so only width 64 is counted. Moving to the next clip shows
  // 80 and checks the box.
  Drop({SharedMovies().w64, SharedMovies().w80});
  EXPECT_FALSE(window->CheckBox2().Value());
  window->BevelButton2().Push();
  EXPECT_TRUE(window->CheckBox2().Value());
}

TEST_F(ScalingRule, UncheckingByHandStopsTheRuleUntilClearFiles) {
  Show(SharedMovies().w64);
  Show(SharedMovies().w80);
  ASSERT_TRUE(window->CheckBox2().Value());
  // Unchecking by hand sets the opt-out. Later widths are still recorded but no longer check the
  // box.
  window->CheckBox2().SetValue(false);
  EXPECT_FALSE(Module1::scalingbeforeaddtomov);
  EXPECT_TRUE(window->filewidthsforscalingtestcheckedoff);
  // The third width, 96, joins the list (size 3), yet the box stays off.
  Show(SharedMovies().w96);
  EXPECT_FALSE(window->CheckBox2().Value());
  EXPECT_EQ(window->filewidthsforscalingtest.size(), 3u);

  // Checking it again by hand keeps the opt-out; only "Clear files" ends it.
  window->CheckBox2().SetValue(true);
  EXPECT_TRUE(Module1::scalingbeforeaddtomov);
  EXPECT_TRUE(window->filewidthsforscalingtestcheckedoff);
  window->CheckBox2().SetValue(false);
  dialogs->msgBoxAnswers = {platform::kAnswerYes};
  // Clear files answered "Yes" ends the opt-out and empties the width list, so the rule starts
  // over.
  window->BevelButton15().Push();
  EXPECT_FALSE(window->filewidthsforscalingtestcheckedoff);
  Show(SharedMovies().w64);
  EXPECT_FALSE(window->CheckBox2().Value());
  // After clearing, 64 and then 96 are two widths again, so the rule checks the box.
  Show(SharedMovies().w96);
  EXPECT_TRUE(window->CheckBox2().Value());
  EXPECT_TRUE(Module1::scalingbeforeaddtomov);
}
