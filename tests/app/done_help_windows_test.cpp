// The done window and the help window: closing, implicit instances, font and size buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include "app/done_window.h"
#include "app/help_window.h"

namespace {

// Delivers the queued deferred deletions, so that a window already scheduled for deletion is gone
// before a QPointer to it or the IfOpen lookup is checked; without this step a closed window would
// still look alive.
void DeletePendingWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Sends only a press, not a release, to the child widget under the point, or to the window itself
// when no child is there; the local position is mapped from window coordinates into that target's
// own.
void ClickAt(QWidget* window, QPoint pos) {
  QWidget* target = window->childAt(pos) ? window->childAt(pos) : window;
  const QPointF local = target->mapFrom(window, QPointF(pos));
  QMouseEvent press(QEvent::MouseButtonPress, local, window->mapToGlobal(QPointF(pos)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// The key goes straight to the window, with `text` as the character it types; an empty text stands
// for a key that types nothing.
void PressKey(QWidget* window, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(window, &press);
}

class WindowsTest : public ::testing::Test {
protected:
  // Closes any done or help window a test left open and delivers the deletions, so every test
  // starts with neither window present.
  void TearDown() override {
    if (auto* done = DoneWindowIfOpen()) done->close();
    if (auto* help = HelpWindowIfOpen()) help->close();
    DeletePendingWindows();
  }
};

// One case: a key press when `isKey`, otherwise a left click at `pos`, and whether the window
// should then be gone.
struct DoneInput {
  const char* name;
  bool isKey;
  QPoint pos;  // for clicks, in window coordinates
  int key;
  bool closes;
};

TEST_F(WindowsTest, DoneWindowClosesOnAClickOutsideItsLabelOrAKey) {
  // The label spans y 162 to 250, so (300, 160) lies just outside it and still closes, while (300,
  // 200) falls on the label and keeps the window open; Shift is the one key that closes nothing.
  const DoneInput inputs[] = {
      {"click top left", false, {5, 5}, 0, true},
      {"click bottom right", false, {590, 390}, 0, true},
      {"click just above the label", false, {300, 160}, 0, true},
      {"click on the label", false, {300, 200}, 0, false},
      {"letter key", true, {}, Qt::Key_A, true},
      {"escape", true, {}, Qt::Key_Escape, true},
      {"space", true, {}, Qt::Key_Space, true},
      {"shift alone", true, {}, Qt::Key_Shift, false},
  };
  for (const DoneInput& input : inputs) {
    SCOPED_TRACE(input.name);
    ShowDoneWindow();
    // A QPointer turns null once the window is deleted, so closing is checked both through it and
    // through DoneWindowIfOpen.
    QPointer<doneprocessing> done = DoneWindowIfOpen();
    ASSERT_TRUE(done);
    ASSERT_TRUE(done->isVisible());
    if (input.isKey) {
      PressKey(done, input.key, input.key == Qt::Key_Shift ? QString() : QString("a"));
    } else {
      ClickAt(done, input.pos);
    }
    DeletePendingWindows();
    EXPECT_EQ(done.isNull(), input.closes);
    EXPECT_EQ(DoneWindowIfOpen() == nullptr, input.closes);
    // A window that stayed open is closed here, because the next ShowDoneWindow would otherwise
    // reuse it instead of making a new one.
    if (done) done->close();
    DeletePendingWindows();
  }
}

TEST_F(WindowsTest, DoneWindowIsOneFramelessBlueWindowSayingDoneProcessing) {
  ShowDoneWindow();
  doneprocessing* first = DoneWindowIfOpen();
  // A second show while one is open hands back the same instance.
  ShowDoneWindow();
  ASSERT_EQ(DoneWindowIfOpen(), first);
  EXPECT_EQ(first->size(), QSize(600, 400));
  EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(first->palette().color(QPalette::Window), QColor(0x00, 0x40, 0x80));
  QLabel* label = first->Label1();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Done processing");
  EXPECT_EQ(label->geometry(), QRect(36, 162, 504, 88));
  EXPECT_EQ(label->font().pixelSize(), 33);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x66, 0xCC, 0xFF));
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
}

TEST(HelpTextSize, MinusAndPlusStepAtLeastOnePixelAndMinusStopsAtTwo) {
  struct Case {
    double size;
    int smaller;
    int larger;
  };
  // Minus never goes below 2 (1 becomes 2), plus never passes 236, each step moves at least one
  // pixel (3 gives 2 and 4), and 12.7 steps exactly as 12 does.
  const Case cases[] = {
      {2, 2, 3},         {3, 2, 4},         {10, 9, 11},       {12, 10, 13},     {20, 18, 22},
      {12.7, 10, 13},    {1, 2, 2},         {215, 193, 236},   {230, 207, 236},  {236, 212, 236},
      {1e6, 900000, 236},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(SmallerTextSize(c.size), c.smaller);
    EXPECT_EQ(LargerTextSize(c.size), c.larger);
  }
}

TEST(HelpFontPick, ClicksInTheSameTwoAndAHalfSecondSlotPickTheSameFont) {
  struct Case {
    double first;
    double second;
    bool same;
  };
  // The pick counts 0.4 per second: it moves on at every multiple of 2.5 seconds.
  const Case cases[] = {
      {1000.0, 1002.4, true},  {1000.0, 1000.0, true}, {1002.6, 1004.9, true},
      {1000.0, 1002.5, false}, {1002.4, 1002.6, false}, {1000.0, 1005.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    EXPECT_EQ(HelpFontNumber(c.first, 7) == HelpFontNumber(c.second, 7), c.same);
  }
  // 1000 seconds at 0.4 per second makes 400, taken modulo the 7 fonts; -1000 gives the same
  // number, and a count of 0 gives -1 instead of a division by zero.
  EXPECT_EQ(HelpFontNumber(1000.0, 7), 400 % 7);
  EXPECT_EQ(HelpFontNumber(-1000.0, 7), 400 % 7);
  EXPECT_EQ(HelpFontNumber(1000.0, 0), -1);
  const double now = DateTotalSeconds();
  // 2024-01-01 lies about 3.79e9 seconds after the 1904 origin.
  EXPECT_GT(now, 3.78e9);
}

TEST_F(WindowsTest, HelpButtonsChangeTheTextAreaSizeAndFont) {
  ShowHelpWindow();
  helpwindow* help = HelpWindowIfOpen();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->TextSize(), 12);

  struct Case {
    double size;
    QPushButton* button;
    double expected;
  };
  // Minus at 2 stays at 2 and plus at 2 gives 3, the same steps as SmallerTextSize and
  // LargerTextSize.
  const Case cases[] = {
      {3, help->BevelButton2(), 2},
      {2, help->BevelButton2(), 2},
      {12, help->BevelButton3(), 13},
      {2, help->BevelButton3(), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.button->text().toStdString());
    help->SetTextSize(c.size);
    c.button->click();
    EXPECT_EQ(help->TextSize(), c.expected);
  }

  // The font pick indexes this list, so with no family installed there is nothing to compare and
  // the rest is skipped.
  const QStringList fonts = QFontDatabase::families();
  if (fonts.isEmpty()) GTEST_SKIP() << "no font installed";
  help->PickFontAt(1000.0);
  const QString first = help->TextFont();
  // The expected font is the family at HelpFontNumber of that time with the installed count, so
  // 1002.4 falls in the same 2.5-second slot and keeps it.
  EXPECT_EQ(first, fonts.at(HelpFontNumber(1000.0, static_cast<int>(fonts.size()))));
  help->PickFontAt(1002.4);
  EXPECT_EQ(help->TextFont(), first);
  EXPECT_EQ(help->TextSize(), 3);  // a font pick keeps the size
  help->BevelButton1()->click();   // the real clock: some installed font
  EXPECT_TRUE(fonts.contains(help->TextFont()));
}

// Sizes past the largest took minutes to lay out; "+" stops there, and "-" still comes back.
TEST_F(WindowsTest, PlusClickedOnAndOnStopsAtTheLargestSize) {
  ShowHelpWindow();
  helpwindow* help = HelpWindowIfOpen();
  ASSERT_NE(help, nullptr);
  double previous = help->TextSize();
  // A hundred clicks are more than the cap needs: each click below it adds at least one pixel, and
  // the checks require strict growth until the largest size, then that size held.
  for (int click = 0; click < 100; ++click) {
    help->BevelButton3()->click();
    const double size = help->TextSize();
    if (previous < kLargestHelpTextSize) {
      EXPECT_GT(size, previous) << "click " << click;
    }
    ASSERT_LE(size, kLargestHelpTextSize) << "click " << click;
    previous = size;
  }
  EXPECT_EQ(help->TextSize(), kLargestHelpTextSize);
  help->BevelButton2()->click();
  EXPECT_EQ(help->TextSize(), SmallerTextSize(kLargestHelpTextSize));
}

TEST_F(WindowsTest, TwoShowsGiveOneHelpWindowAndAfterClosingANewOneWithDefaults) {
  ShowHelpWindow();
  // The pointer lets the final check see this first window deleted once its deferred deletion
  // runs.
  QPointer<helpwindow> first = HelpWindowIfOpen();
  ASSERT_TRUE(first);
  first->TextArea1()->setPlainText("typed by the user");
  first->SetTextSize(20);
  ShowHelpWindow();
  EXPECT_EQ(HelpWindowIfOpen(), first.data());
  EXPECT_EQ(first->TextArea1()->toPlainText(), "typed by the user");
  // One show after another must add no second top-level help window, whatever its type.
  EXPECT_EQ(QApplication::topLevelWidgets().count(first.data()), 1);
  int helpWindows = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<helpwindow*>(widget)) ++helpWindows;
  }
  EXPECT_EQ(helpWindows, 1);

  first->close();
  EXPECT_EQ(HelpWindowIfOpen(), nullptr);
  ShowHelpWindow();
  helpwindow* second = HelpWindowIfOpen();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first.data());
  EXPECT_EQ(second->TextSize(), 12);
  // A new window after closing starts again from size 12 and the built-in help text, not the edits
  // made in the first.
  EXPECT_EQ(second->TextArea1()->toPlainText(), QString::fromUtf8(HelpText()));
  DeletePendingWindows();
  EXPECT_TRUE(first.isNull());
}

TEST_F(WindowsTest, HelpWindowLayoutAndTextAreaFollowingTheWindowSize) {
  ShowHelpWindow();
  helpwindow* help = HelpWindowIfOpen();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), "Kovrel");
  // In every case the text area keeps 7 pixels left and right, starts at 38 and leaves 20 below:
  // 538 by 515 gives 524 by 457, and 300 by 200 gives 286 by 142.
  EXPECT_EQ(help->size(), QSize(538, 515));
  EXPECT_FALSE(help->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(help->TextArea1()->isReadOnly());
  EXPECT_TRUE(help->TextArea1()->toPlainText().startsWith("Kovrel"));

  struct Case {
    QSize window;
    QRect text;
  };
  const Case cases[] = {
      {{538, 515}, {7, 38, 524, 457}},
      {{800, 700}, {7, 38, 786, 642}},
      {{300, 200}, {7, 38, 286, 142}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
    help->resize(c.window);
    // The resize reaches the window's layout only once its events are delivered, so the geometry
    // is read after that.
    QCoreApplication::processEvents();
    EXPECT_EQ(help->TextArea1()->geometry(), c.text);
    EXPECT_EQ(help->BevelButton1()->geometry(), QRect(7, 7, 60, 22));
    EXPECT_EQ(help->BevelButton2()->geometry(), QRect(73, 7, 60, 22));
    EXPECT_EQ(help->BevelButton3()->geometry(), QRect(141, 7, 60, 22));
  }
  EXPECT_EQ(help->BevelButton1()->text(), "FONT");
  EXPECT_EQ(help->BevelButton2()->text(), "-");
  EXPECT_EQ(help->BevelButton3()->text(), "+");
}

}  // namespace
