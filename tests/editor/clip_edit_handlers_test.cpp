// The per-clip edit handlers, reached through real clicks and keys, with the second meaning of
// a right-click where a control has one.
#include <QTest>

#include "engine/module1.h"
#include "platform/ui/controls_qt.h"
#include "platform/ui/events.h"
#include "tests/editor/list_fixture.h"

namespace {
// Gives the Qt widget behind a platform control, so QTest can send real mouse and key events to
// it.
QWidget* W(platform::RectControl& control) { return platform::WidgetOf(control); }
}  // namespace

class EditTest : public ListTest {
protected:
  void SetUp() override {
    ListTest::SetUp();
    ShowWindow();
    AddClips({"a.mov", "b.mov", "c.mov"});
    // A step of 1000 lands past the end of the three clips and wraps to the first, so the step of
    // 1 after it makes the second clip current.
    window->fileeditnavi(1000);
    window->fileeditnavi(1);  // b.mov is current
    current = window->fft[1];
  }
  // Held by the fixture, so tests can still read this clip's stored values after the list has been
  // cleared.
  folderitemandPtr current;
};

TEST_F(EditTest, IncrementPlainClickSetsTheCurrentClipAndRightClickEveryClip) {
  window->fileeditprinttoscreen().SetText("stale");
  // A right-click sets the box and the flag on every clip in the list without redrawing, which the
  // untouched "stale" label shows.
  QTest::mouseClick(W(window->incrementwithotherb()), Qt::RightButton, {}, QPoint(3, 3));
  ASSERT_TRUE(window->incrementwithotherb().Value());
  for (const folderitemandPtr& clip : window->fft) EXPECT_TRUE(clip->incrementwithothermov);
  EXPECT_EQ(Label(), "stale") << "no redraw";

  // The plain click toggles the box back off and stores that only into the current clip. The other
  // two keep what the right-click set, and the label is redrawn.
  QTest::mouseClick(W(window->incrementwithotherb()), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(current->incrementwithothermov);
  EXPECT_TRUE(window->fft[0]->incrementwithothermov);
  EXPECT_TRUE(window->fft[2]->incrementwithothermov);
  EXPECT_EQ(Label(), "2/3 b.mov");
  EXPECT_FALSE(window->incrementwithotherb().Value()) << "the box keeps the state the user gave it";
}

TEST_F(EditTest, ColourRectanglePicksAColourAndRightClickRemovesIt) {
  QWidget* rectangle = W(window->mycolor101didsee());
  // The rectangle starts disabled and only mouse entry enables it, so each left click below comes
  // after an Event_MouseEnter.
  ASSERT_FALSE(window->mycolor101didsee().Enabled());
  window->mycolor101didsee().Event_MouseEnter();
  EXPECT_TRUE(window->mycolor101didsee().Enabled());

  // Each queued answer serves one picker, and std::nullopt is the user cancelling it.
  dialogs->colorAnswers = {std::nullopt};
  QTest::mouseClick(rectangle, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_FALSE(current->hasSolidColorNo) << "a cancelled picker changes nothing";

  dialogs->colorAnswers = {platform::RGB(250, 20, 90)};
  window->mycolor101didsee().Event_MouseEnter();
  QTest::mouseClick(rectangle, Qt::LeftButton, {}, QPoint(3, 3));
  // Two pickers so far: the cancelled one and this one, both prompting with the text checked next.
  ASSERT_EQ(dialogs->shown.size(), 2u);
  EXPECT_EQ(dialogs->shown[1].kind, "color");
  EXPECT_EQ(dialogs->shown[1].text, "promt as string");
  EXPECT_TRUE(current->hasSolidColorNo);
  EXPECT_EQ(current->solidColor_bath, platform::RGB(250, 20, 90));
  // The "**" prefix marks a clip that has a solid colour in the navigation label.
  EXPECT_EQ(Label(), "**2/3 b.mov");
  EXPECT_TRUE(window->mycolor101didsee().Enabled());

  // A right-click turns the solid colour off but keeps the stored colour. It paints the rectangle
  // black and disables it, all without opening a picker.
  QTest::mouseClick(rectangle, Qt::RightButton, {}, QPoint(3, 3));
  EXPECT_FALSE(current->hasSolidColorNo);
  EXPECT_EQ(current->solidColor_bath, platform::RGB(250, 20, 90)) << "the colour itself is kept";
  EXPECT_EQ(Label(), "2/3 b.mov");
  EXPECT_EQ(window->mycolor101didsee().FillColor(), platform::RGB(0, 0, 0));
  EXPECT_FALSE(window->mycolor101didsee().Enabled());
  EXPECT_EQ(dialogs->shown.size(), 2u) << "a right-click shows no picker";
}

TEST_F(EditTest, ColourPickerWithoutAClipDropsTheChoice) {
  // The list is emptied while the fixture still holds the former current clip, so the chosen
  // colour has nowhere to go. The picker is still shown once.
  window->fft.clear();
  dialogs->colorAnswers = {platform::RGB(1, 2, 3)};
  window->mycolor101didsee().Event_MouseEnter();
  QTest::mouseClick(W(window->mycolor101didsee()), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(dialogs->shown.size(), 1u);
  EXPECT_FALSE(current->hasSolidColorNo);
}

TEST_F(EditTest, RightClickOnASliderOrItsLabelResetsItThroughThePlainEvents) {
  struct Case {
    platform::RectControl* target;
    sliderand* slider;
    // Member pointer to the int32_t field the slider stores into, read back through the current
    // clip.
    int32_t folderitemand::*field;
    const char* label;
  };
  for (const Case& c : {Case{&window->Label26(), &window->cslider(), &folderitemand::contrast, "Contrast 0"},
                        Case{&window->cslider(), &window->cslider(), &folderitemand::contrast, "Contrast 0"},
                        Case{&window->Label25(), &window->bslider(), &folderitemand::brightness, "Brightness 0"},
                        Case{&window->bslider(), &window->bslider(), &folderitemand::brightness, "Brightness 0"}}) {
    SCOPED_TRACE(c.label);
    // SetValue is the plain setter, so it stores 40 into the current clip, and the assertion
    // confirms that before the reset.
    c.slider->SetValue(40);
    ASSERT_EQ((*current).*c.field, 40);
    // Only label targets get the plain-click check. In the slider cases the target and the slider
    // are the same control.
    if (c.target != c.slider) {
      QTest::mouseClick(W(*c.target), Qt::LeftButton, {}, QPoint(3, 3));
      EXPECT_EQ(c.slider->Value(), 40) << "a plain click on the label does nothing";
    }
    // The right-click resets the slider to 0 through its ordinary change path, so the clip field
    // and the label text follow, e.g. "Contrast 0".
    QTest::mouseClick(W(*c.target), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(c.slider->Value(), 0);
    EXPECT_EQ((*current).*c.field, 0);
    // Which label is checked depends on the slider, not on the clicked target: Label26 goes with
    // cslider and Label25 with bslider.
    EXPECT_EQ((c.slider == &window->cslider() ? window->Label26() : window->Label25()).Text(), c.label);
  }
}

TEST_F(EditTest, SlidersStoreIntoTheCurrentClipOnlyForPlainChanges) {
  window->bslider().SetValue(-35);
  EXPECT_EQ(current->brightness, -35);
  EXPECT_EQ(window->Label25().Text(), "Brightness -35");
  // valuea is the quiet setter. It updates the label to "Brightness 12" but leaves the clip's -35.
  window->bslider().valuea(12);
  EXPECT_EQ(current->brightness, -35) << "a quiet set stores nothing";
  EXPECT_EQ(window->Label25().Text(), "Brightness 12");
  window->cslider().SetValue(-100);
  EXPECT_EQ(current->contrast, -100);
  // Only the current clip (index 1) is written; clip 0 keeps its 0.
  EXPECT_EQ(window->fft[0]->contrast, 0);
}

TEST_F(EditTest, ZoomFieldsStoreAtEveryKey) {
  struct Case {
    platform::RectControl* field;
    double folderitemand::*value;
  };
  for (const Case& c : {Case{&window->zoomf(), &folderitemand::zoomv}, Case{&window->zoomxfield(), &folderitemand::zoomx},
                        Case{&window->zoomyfield(), &folderitemand::zoomy}}) {
    QWidget* field = W(*c.field);
    // Ctrl+A then Backspace empties the field, and an empty field stores 0.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ((*current).*c.value, 0);
    std::vector<double> stored;
    // Keys are typed one at a time, recording the stored value after each: "1" stores 1, "15"
    // stores 15, and "150" stores 150.
    for (char key : std::string("150")) {
      QTest::keyClicks(field, QString(key));
      stored.push_back((*current).*c.value);
    }
    EXPECT_EQ(stored, (std::vector<double>{1, 15, 150}));
    // The text is now "150x", which still stores 150 as its leading number.
    QTest::keyClicks(field, "x");
    EXPECT_EQ((*current).*c.value, 150) << "CDbl reads the leading number";
  }
  // Zoom edits reach the current clip only.
  EXPECT_EQ(window->fft[0]->zoomv, 0);
}

TEST_F(EditTest, GettingthereTwoStoresEachKeyAndRedraws) {
  QWidget* field = W(window->gettingthereforfile(1));
  field->setFocus();
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Backspace);
  // Setting the label to "stale" before each key shows that each key redraws it back to "2/3
  // b.mov".
  window->fileeditprinttoscreen().SetText("stale");
  QTest::keyClicks(field, "5");
  EXPECT_EQ(current->gettingthere[1], 5);
  EXPECT_EQ(Label(), "2/3 b.mov");
  window->fileeditprinttoscreen().SetText("stale");
  QTest::keyClicks(field, "0");
  EXPECT_EQ(current->gettingthere[1], 50);
  EXPECT_EQ(Label(), "2/3 b.mov");
  EXPECT_EQ(window->gettingthereforfile(1).Text(), "50");
  // The text "50%" keeps 50 as its leading number.
  QTest::keyClicks(field, "%");
  EXPECT_EQ(current->gettingthere[1], 50);
  // Ctrl+A selects everything, so "n" replaces the text and the field holds "n" alone, which
  // stores 0.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, "n");
  EXPECT_EQ(current->gettingthere[1], 0) << "non-numeric text is the blank 0";
  // This field writes only index 1 of gettingthere.
  EXPECT_EQ(current->gettingthere[0], 0);
}

TEST_F(EditTest, WithAnEmptyListEditsStoreNothingAndDoNotFail) {
  const folderitemandPtr gone = current;
  // With no clips, the edits below have nowhere to store. gone is the clip that was current, and
  // it must keep its defaults.
  window->fft.clear();
  window->bslider().SetValue(30);
  window->cslider().SetValue(-30);
  window->zoomf().SetText("250");
  window->gettingthereforfile(0).SetText("80");
  // Toggling the box also reaches its handler, which must not fail without a clip.
  window->incrementwithotherb().SetValue(!window->incrementwithotherb().Value());
  {
    // Inside this scope mouse-downs count as contextual clicks, the second meaning the colour
    // rectangle and the labels give a right-click.
    platform::ContextualClickScope contextual(true);
    EXPECT_FALSE(window->mycolor101didsee().Event_MouseDown(1, 1));
    EXPECT_FALSE(window->Label25().Event_MouseDown(1, 1));
  }
  // The Label25 reset still zeroes the slider and its label, although no clip takes the value.
  EXPECT_EQ(window->bslider().Value(), 0) << "the reset still applies to the slider";
  EXPECT_EQ(window->Label25().Text(), "Brightness 0");
  EXPECT_EQ(gone->brightness, 0);
  EXPECT_EQ(gone->zoomv, 0);
  EXPECT_EQ(gone->gettingthere[0], 0);
  // The label keeps the text from SetUp's last redraw, since no edit redraws without a clip.
  EXPECT_EQ(Label(), "2/3 b.mov") << "no redraw from an edit without a clip";
}

TEST_F(ListTest, ScaleCheckBoxSetsTheModuleFlagAndTheOptOut) {
  // Checking the box sets Module1's flag and clears the opt-out. Unchecking it clears the flag and
  // sets the opt-out.
  window->CheckBox2().SetValue(true);
  EXPECT_TRUE(Module1::scalingbeforeaddtomov);
  EXPECT_FALSE(window->filewidthsforscalingtestcheckedoff);
  window->CheckBox2().SetValue(false);
  EXPECT_FALSE(Module1::scalingbeforeaddtomov);
  EXPECT_TRUE(window->filewidthsforscalingtestcheckedoff);
}
