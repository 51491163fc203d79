// The Edit menu under a window manager, opened and chosen with the real pointer: its items act
// on the field the user left to open it, although the click on the menu bar and the open menu
// take the application's focus by then. Real pointer and key events, from xdotool through an X
// server managed by openbox, to this process's own window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

#include "tests/app/window_fixture.h"
#include "tests/support/support.h"
#include "tests/support/xvfb.h"

namespace {

using testsupport::ClickAt;
using testsupport::Xdotool;

// Runs the current test again in a copy of this program on Xvfb with openbox.
void RunUnderWindowManager() {
  if (!testsupport::ProgramsInstalled({"Xvfb", "xdotool", "openbox"}))
    GTEST_SKIP() << "Xvfb, xdotool or openbox is not installed";
  testsupport::XvfbServer server;
  ASSERT_TRUE(server.Ready());
  testsupport::WindowManager manager(server);
  ASSERT_TRUE(manager.Ready()) << "openbox did not start";
  const testsupport::CommandResult copy = testsupport::RunCurrentTestUnderXvfb(server);
  EXPECT_EQ(copy.status, 0) << copy.output;
}

struct ShownWindow {
  ShownWindow() { window.Show(); }
  QMainWindow& Top() { return window.Internals().Widget(); }
  QMenu& EditMenu() { return *Top().menuBar()->findChild<QMenu*>("EditMenu"); }
  QAction& Item(const char* name) { return *EditMenu().findChild<QAction*>(name); }
  bool OpenEditMenuWithThePointer() {
    QMenuBar& bar = *Top().menuBar();
    if (ClickAt(bar, bar.actionGeometry(EditMenu().menuAction()).center()) != 0) return false;
    return QTest::qWaitFor([&] { return EditMenu().isVisible(); }, 10000);
  }

  Window1 window;
};

TEST(EditMenuUnderWindowManager, CutChosenWithThePointerCutsTheSelectionOfTheFieldLeft) {
  if (!testsupport::InsideXvfbCopy()) return RunUnderWindowManager();
  ShownWindow shown;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.Top(), 20000));
  QApplication::clipboard()->setText("before");
  platform::TextField& p3 = shown.window.passf(2);
  p3.SetText("123");
  auto& edit = *static_cast<QLineEdit*>(platform::WidgetOf(p3));
  // Into the field with a real click; how its text gets selected is not what is tried here.
  ASSERT_EQ(ClickAt(edit, edit.rect().center()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }, 10000));
  edit.selectAll();

  ASSERT_TRUE(shown.OpenEditMenuWithThePointer());
  for (const char* name : {"EditCut", "EditCopy", "EditClear", "EditSelectAll"})
    EXPECT_TRUE(shown.Item(name).isEnabled()) << name;
  EXPECT_FALSE(shown.Item("EditUndo").isEnabled());
  QMenu& menu = shown.EditMenu();
  ASSERT_EQ(ClickAt(menu, menu.actionGeometry(&shown.Item("EditCut")).center()), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p3.Text().empty(); }, 10000)) << "p3 reads " << p3.Text();
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->text() == "123"; }, 10000))
      << "the clipboard holds " << QApplication::clipboard()->text().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu.isVisible(); }, 10000));

  // Then from the keyboard: Alt+E opens the menu on the same field, and Paste puts the cut back.
  ASSERT_EQ(Xdotool({"key", "alt+e"}).status, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 10000));
  EXPECT_TRUE(shown.Item("EditPaste").isEnabled());
  EXPECT_FALSE(shown.Item("EditCut").isEnabled()) << "nothing is selected any more";
  ASSERT_EQ(Xdotool({"key", "p"}).status, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p3.Text() == "123"; }, 10000)) << "p3 reads " << p3.Text();
}

}  // namespace
