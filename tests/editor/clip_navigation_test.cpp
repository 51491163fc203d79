// "prev file", "next file", "up", "down", "remove" and "Clear files", with the navigation label.
#include "editor/clip_list_index.h"
#include "tests/editor/list_fixture.h"

using Names = std::vector<std::string>;

namespace {
// The exact question Clear files asks; messages are compared word for word.
const char kClearQuestion[] = "Are you sure you want to clear the file list from one or multiple drag&dropped files?";
}

// This is not a modulo. Any index past the end goes to 0 and any negative one to count - 1, so 7
// of 3 gives 0, not 1, and -5 of 3 gives 2.
TEST(WrappedClipIndex, OnePlacePastEitherEndLandsOnTheOtherEnd) {
  struct Case {
    int32_t index;
    std::size_t count;
    int32_t expected;
  };
  for (const Case& c : {Case{0, 3, 0}, Case{2, 3, 2}, Case{3, 3, 0}, Case{7, 3, 0}, Case{-1, 3, 2}, Case{-5, 3, 2},
                        Case{0, 0, 0}, Case{-1, 0, -1}, Case{1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
    EXPECT_EQ(WrappedClipIndex(c.index, c.count), c.expected);
  }
}

TEST_F(ListTest, NextAndPrevWrapAroundTheList) {
  AddClips({"A.mov", "B.mov", "C.mov"});
  // The large step wraps to the first clip. After that BevelButton2 steps forward and BevelButton1
  // back, each wrapping at an end.
  window->fileeditnavi(1000);
  struct Step {
    platform::BevelButton* button;
    const char* label;
  };
  for (const Step& step : {Step{&window->BevelButton2(), "2/3 B.mov"}, Step{&window->BevelButton2(), "3/3 C.mov"},
                           Step{&window->BevelButton2(), "1/3 A.mov"}, Step{&window->BevelButton1(), "3/3 C.mov"},
                           Step{&window->BevelButton1(), "2/3 B.mov"}}) {
    step.button->Push();
    EXPECT_EQ(Label(), step.label);
  }
  // Three steps forward and two back from A leave B, at index 1, current.
  EXPECT_EQ(window->curfile, 1);
  EXPECT_EQ(window->Fftcur(), window->fft[1]);
}

TEST_F(ListTest, UpAndDownMoveTheCurrentClipAndTheEditorFollowsIt) {
  struct Case {
    const char* button;
    Names order;
    const char* label;
  };
  // fileupb moves B one place toward the end and filedownb one place toward the start, and the
  // editor label follows B.
  for (const Case& c : {Case{"fileupb", {"A.mov", "C.mov", "B.mov"}, "3/3 B.mov"},
                        Case{"filedownb", {"B.mov", "A.mov", "C.mov"}, "1/3 B.mov"}}) {
    SCOPED_TRACE(c.button);
    window->fft.clear();
    AddClips({"A.mov", "B.mov", "C.mov"});
    // B, in the middle, is current before each push.
    window->curfile = 1;
    // Looks the button up by name. A reference dynamic_cast throws std::bad_cast if the control is
    // not a BevelButton.
    dynamic_cast<platform::BevelButton&>(window->ControlByName(c.button)).Push();
    EXPECT_EQ(ClipNames(), c.order);
    EXPECT_EQ(Label(), c.label);
  }
}

TEST_F(ListTest, UpOnTheLastAndDownOnTheFirstChangeNothingAndDoNotRedraw) {
  AddClips({"A.mov", "B.mov"});
  struct Case {
    int32_t current;
    platform::BevelButton* button;
  };
  // fileupb on the last clip and filedownb on the first leave the order, the index and the
  // "untouched" label as they were.
  for (const Case& c : {Case{1, &window->fileupb()}, Case{0, &window->filedownb()}}) {
    window->curfile = c.current;
    window->fileeditprinttoscreen().SetText("untouched");
    c.button->Push();
    EXPECT_EQ(ClipNames(), (Names{"A.mov", "B.mov"}));
    EXPECT_EQ(window->curfile, c.current);
    EXPECT_EQ(Label(), "untouched");
  }
}

TEST_F(ListTest, RemoveShowsTheNextClipOrTheNewLast) {
  struct Case {
    int32_t current;
    Names left;
    const char* label;
  };
  // Removing shows the clip that took the removed one's place; removing the last clip shows the
  // new last.
  for (const Case& c : {Case{1, {"A.mov", "C.mov"}, "2/2 C.mov"}, Case{2, {"A.mov", "B.mov"}, "2/2 B.mov"},
                        Case{0, {"B.mov", "C.mov"}, "1/2 B.mov"}}) {
    SCOPED_TRACE(c.current);
    window->fft.clear();
    AddClips({"A.mov", "B.mov", "C.mov"});
    window->curfile = c.current;
    // filedownb1 removes the current clip.
    window->filedownb1().Push();
    EXPECT_EQ(ClipNames(), c.left);
    EXPECT_EQ(Label(), c.label);
  }
}

TEST_F(ListTest, RemovingTheOnlyClipLeavesADashAndThePlayerHoldingIt) {
  const folderitemandPtr clip = AddMovieClip(SharedMovies().w64);
  window->fileeditnavi(1000);
  ASSERT_EQ(window->qtp1().ff, clip);
  window->filedownb1().Push();
  EXPECT_TRUE(window->fft.empty());
  // An empty list leaves -1 as the index.
  EXPECT_EQ(window->curfile, -1);
  EXPECT_EQ(Label(), "-");
  // The player keeps the removed clip.
  EXPECT_EQ(window->qtp1().ff, clip);
  // Removing again from the empty list keeps -1 and the dash.
  window->filedownb1().Push();
  EXPECT_EQ(window->curfile, -1);
  EXPECT_EQ(Label(), "-");
}

TEST_F(ListTest, CommandsOnAnEmptyListShowADashAndChangeNothing) {
  // With count 0, a forward step from a non-negative index lands on 0, and the backward step from
  // 0 gives -1, as WrappedClipIndex does.
  window->BevelButton2().Push();
  EXPECT_EQ(window->curfile, 0);
  EXPECT_EQ(Label(), "-");
  window->BevelButton1().Push();
  EXPECT_EQ(window->curfile, -1);
  EXPECT_EQ(Label(), "-");
  // Up and down have nothing to move and leave the index at -1.
  window->fileupb().Push();
  window->filedownb().Push();
  EXPECT_EQ(window->curfile, -1);
  EXPECT_EQ(window->Fftcur(), nullptr);
}

TEST_F(ListTest, ClearFilesAsksAndOnlyYesClears) {
  AddMovieClip(SharedMovies().w64);
  AddMovieClip(SharedMovies().w80);
  window->fileeditnavi(1);
  ASSERT_EQ(Label(), "2/2 w80.mov");
  ASSERT_TRUE(window->qtp1().Movie());
  ASSERT_EQ(window->filewidthsforscalingtest.size(), 1u);
  // Set by hand, so the test can check that a confirmed clear resets it.
  window->filewidthsforscalingtestcheckedoff = true;

  // Answering No keeps the list and the label.
  dialogs->msgBoxAnswers = {platform::kAnswerNo};
  window->BevelButton15().Push();
  EXPECT_EQ(dialogs->Messages(), Names{kClearQuestion});
  EXPECT_EQ(window->fft.size(), 2u);
  EXPECT_EQ(Label(), "2/2 w80.mov");

  const std::string duration = window->filedurationf().Text();
  const folderitemandPtr held = window->qtp1().ff;
  dialogs->msgBoxAnswers = {platform::kAnswerYes};
  window->BevelButton15().Push();
  EXPECT_EQ(dialogs->Messages(), (Names{kClearQuestion, kClearQuestion}));
  EXPECT_TRUE(window->fft.empty());
  EXPECT_EQ(Label(), "-");
  EXPECT_EQ(window->filedurationf().Text(), duration) << "the other fields keep the clip shown last";
  // Clearing does not touch curfile, so with no clips it stays 1.
  EXPECT_EQ(window->curfile, 1) << "clearing leaves the index";
  // The player's movie is released, but the player keeps its clip pointer.
  EXPECT_FALSE(window->qtp1().Movie());
  EXPECT_FALSE(window->qtp1().moviep);
  EXPECT_EQ(window->qtp1().ff, held);
  EXPECT_TRUE(window->filewidthsforscalingtest.empty());
  EXPECT_FALSE(window->filewidthsforscalingtestcheckedoff);
}

TEST_F(ListTest, AStepOfZeroAfterClearingBringsTheIndexBack) {
  struct Case {
    int32_t before;
    int clips;
    const char* label;
  };
  // Step 0 wraps a leftover index: 5 of 3 goes to 0 ("1/3 c0.mov"), 5 of 10 stays 5 ("6/10
  // c5.mov"), and -1 of 3 goes to 2 ("3/3 c2.mov").
  for (const Case& c : {Case{5, 3, "1/3 c0.mov"}, Case{5, 10, "6/10 c5.mov"}, Case{-1, 3, "3/3 c2.mov"}}) {
    SCOPED_TRACE(c.label);
    window->fft.clear();
    window->curfile = c.before;
    for (int i = 0; i < c.clips; ++i) AddClips({"c" + std::to_string(i) + ".mov"});
    window->fileeditnavi(0);
    EXPECT_EQ(Label(), c.label);
  }
}

// A render removes clips without moving the index: nothing may read past the end, and no
// command may act on a clip the editor does not show.
TEST_F(ListTest, AnIndexLeftPastTheEndIsNeverUsedUnchecked) {
  AddClips({"A.mov", "B.mov"});
  // Index 5 is past the end of two clips, so there is no current clip.
  window->curfile = 5;
  EXPECT_EQ(window->Fftcur(), nullptr);
  window->fileupb().Push();
  window->filedownb().Push();
  window->zoomf().SetText("150");
  window->gettingthereforfile(0).SetText("70");
  EXPECT_EQ(ClipNames(), (Names{"A.mov", "B.mov"}));
  for (const folderitemandPtr& clip : window->fft) {
    EXPECT_EQ(clip->zoomv, 0);
    EXPECT_EQ(clip->gettingthere[0], 0);
  }
  // Remove takes nothing at index 5 and shows the last clip, "2/2 B.mov".
  window->filedownb1().Push();
  EXPECT_EQ(ClipNames(), (Names{"A.mov", "B.mov"})) << "remove takes nothing it does not show";
  EXPECT_EQ(Label(), "2/2 B.mov");

  window->curfile = 9;
  // A redraw with index 9 of 2 wraps the index to 0 and shows A.
  window->fileeditupdateinformationtofewplaces();
  EXPECT_EQ(window->curfile, 0);
  EXPECT_EQ(Label(), "1/2 A.mov");
}
