/*
 * Tests the key tracker behind UserCancelled, which reports a cancel only while Period is held
 * with Control or Meta, and the scoped flags for contextual clicks and rendering. Key events are
 * sent synchronously to a plain widget, so each check sees the state right after the tracker
 * handled the event. The fixture installs the tracker and then sends a Period release, so every
 * test starts with the cancel keys up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/events.h"

namespace platform {
namespace {

class CancelKeyTest : public testing::Test {
protected:
  void SetUp() override {
    InstallKeyTracker();
    // Releasing Period first clears any cancel state a previous test may have left behind.
    Release(Qt::Key_Period, Qt::NoModifier);
  }
  void Press(int key, Qt::KeyboardModifiers modifiers) {
    // sendEvent delivers at once, without the event loop, so the next line already sees the
    // tracker's updated state.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &event);
  }
  void Release(int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&widget, &event);
  }

  QWidget widget;
};

TEST_F(CancelKeyTest, HeldWhileControlOrMetaAndPeriodAreDown) {
  // The same press, repeated press and release sequence runs for both modifiers; the repeated
  // press must not toggle the state off.
  for (Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
    SCOPED_TRACE(modifier);
    EXPECT_FALSE(UserCancelled());
    Press(Qt::Key_Period, modifier);
    EXPECT_TRUE(UserCancelled());
    Press(Qt::Key_Period, modifier);  // auto-repeat
    EXPECT_TRUE(UserCancelled());
    Release(Qt::Key_Period, modifier);
    EXPECT_FALSE(UserCancelled());
  }
}

TEST_F(CancelKeyTest, OtherKeysDoNotCancel) {
  // Period alone, Control with another key and Period with Shift and Alt each leave the state
  // unset.
  Press(Qt::Key_Period, Qt::NoModifier);
  Press(Qt::Key_Comma, Qt::ControlModifier);
  Press(Qt::Key_Period, Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_FALSE(UserCancelled());
}

TEST_F(CancelKeyTest, ReleasingTheModifierOrLosingFocusEndsIt) {
  // Either releasing Control or the application losing activation must end a cancel that started
  // with Control-Period.
  Press(Qt::Key_Period, Qt::ControlModifier);
  Release(Qt::Key_Control, Qt::NoModifier);
  EXPECT_FALSE(UserCancelled());

  Press(Qt::Key_Period, Qt::ControlModifier);
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_FALSE(UserCancelled());
}

TEST_F(CancelKeyTest, TestingOverrideAddsToTheKeys) {
  // The testing flag makes UserCancelled true with no keys down; clearing it returns to the plain
  // key state.
  SetCancelKeysHeldForTesting(true);
  EXPECT_TRUE(UserCancelled());
  SetCancelKeysHeldForTesting(false);
  EXPECT_FALSE(UserCancelled());
}

TEST(BackgroundTask, DeliversPostedEvents) {
  bool ran = false;
  // A queued call runs only when pending events are processed, which RuntimeBackgroundTask does
  // here.
  QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
  EXPECT_FALSE(ran);
  RuntimeBackgroundTask();
  EXPECT_TRUE(ran);
}

TEST(EventFlags, ScopesSetAndRestore) {
  EXPECT_FALSE(IsContextualClick());
  {
    // Each ContextualClickScope sets the flag and restores the earlier value when it ends, so the
    // inner false scope unwinds back to true.
    ContextualClickScope outer(true);
    EXPECT_TRUE(IsContextualClick());
    {
      ContextualClickScope inner(false);
      EXPECT_FALSE(IsContextualClick());
    }
    EXPECT_TRUE(IsContextualClick());
  }
  EXPECT_FALSE(IsContextualClick());

  EXPECT_FALSE(RenderRunning());
  {
    // RenderRunning stays true until both nested scopes have ended, and ShiftKeyDown is checked to
    // be false with no key held.
    RenderRunningScope render;
    RenderRunningScope nested;
    EXPECT_TRUE(RenderRunning());
  }
  EXPECT_FALSE(RenderRunning());
  EXPECT_FALSE(ShiftKeyDown());
}

}  // namespace
}  // namespace platform
