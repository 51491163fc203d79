// The Edit menu enables, each time it opens, only the items that can act on the focused text;
// Delete removes a selection and nothing else.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <set>

#include "platform/ui/focus.h"
#include "tests/app/window_fixture.h"

namespace {

const char* const kEditItems[] = {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"};

class EditMenuTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowWindow();
  }
  void TearDown() override {
    QApplication::clipboard()->clear();
    WindowTest::TearDown();
  }
  QMenu& EditMenu() { return *window->Internals().Widget().menuBar()->findChild<QMenu*>("EditMenu"); }
  QAction& Item(const char* name) { return *EditMenu().findChild<QAction*>(name); }
  QLineEdit& Edit(platform::TextField& field) { return *static_cast<QLineEdit*>(platform::WidgetOf(field)); }

  // Opens the menu as a click on its title does and reads which items are enabled.
  std::set<std::string> EnabledWhenOpened() {
    EditMenu().popup(QPoint(0, 0));
    std::set<std::string> enabled;
    for (const char* name : kEditItems)
      if (Item(name).isEnabled()) enabled.insert(name);
    EditMenu().hide();
    return enabled;
  }
  // Chooses the item with a click in the open menu.
  void Choose(const char* name) {
    EditMenu().popup(QPoint(0, 0));
    QTest::mouseClick(&EditMenu(), Qt::LeftButton, {}, EditMenu().actionGeometry(&Item(name)).center());
    EditMenu().hide();
  }
};

TEST_F(EditMenuTest, ItemsAreEnabledOnlyWhereTheyCanActOnTheFocusedText) {
  struct Case {
    const char* what;
    std::function<void(Window1&, QLineEdit& fps)> arrange;
    const char* clipboard;
    std::set<std::string> enabled;
  };
  const Case cases[] = {
      {"no text has the focus", [](Window1&, QLineEdit&) { platform::ClearFocus(); }, "x", {}},
      {"text, no selection, empty clipboard", [](Window1& w, QLineEdit&) { w.fpsfield().SetText("25"); }, "",
       {"EditSelectAll"}},
      {"all selected, text on the clipboard",
       [](Window1& w, QLineEdit& fps) {
         w.fpsfield().SetText("25");
         fps.selectAll();
       },
       "x", {"EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"}},
      {"empty field, text on the clipboard", [](Window1& w, QLineEdit&) { w.fpsfield().SetText(""); }, "x",
       {"EditPaste"}},
      {"a key typed: something to undo",
       [](Window1& w, QLineEdit& fps) {
         w.fpsfield().SetText("");
         QTest::keyClick(&fps, Qt::Key_3, {}, -1);
       },
       "", {"EditUndo", "EditSelectAll"}},
      {"read-only field with a selection",
       [](Window1& w, QLineEdit&) {
         w.filedurationf().SetText("12");
         w.filedurationf().SetFocus();
         w.filedurationf().SelectAll();
       },
       "x", {"EditCopy", "EditSelectAll"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->fpsfield().SetFocus();
    QApplication::clipboard()->setText(c.clipboard);
    c.arrange(*window, Edit(window->fpsfield()));
    EXPECT_EQ(EnabledWhenOpened(), c.enabled);
  }
}

// The menu belongs to the main window: another window holding the application's focus (as the
// open menu itself does under a window manager) changes nothing.
TEST_F(EditMenuTest, ItemsActOnTheMainWindowsFieldWhileAnotherWindowHasTheFocus) {
  window->fpsfield().SetFocus();
  window->fpsfield().SetText("25");
  Edit(window->fpsfield()).selectAll();
  QApplication::clipboard()->clear();
  QLineEdit other;
  other.setText("elsewhere");
  other.show();
  other.activateWindow();
  other.setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &other; }, 5000));

  EXPECT_EQ(EnabledWhenOpened(), (std::set<std::string>{"EditCut", "EditCopy", "EditClear", "EditSelectAll"}));
  Choose("EditCut");
  EXPECT_EQ(window->fpsfield().Text(), "");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "25");
  EXPECT_EQ(other.text().toStdString(), "elsewhere");
}

TEST_F(EditMenuTest, DeleteRemovesTheSelectionAndNeverTheCharacterRightOfTheCursor) {
  QLineEdit& fps = Edit(window->fpsfield());
  window->fpsfield().SetFocus();
  window->fpsfield().SetText("25");
  fps.setCursorPosition(0);
  Choose("EditClear");
  EXPECT_EQ(window->fpsfield().Text(), "25");
  // Not even an item left enabled by an earlier opening.
  Item("EditClear").setEnabled(true);
  Item("EditClear").trigger();
  EXPECT_EQ(window->fpsfield().Text(), "25");

  fps.setSelection(1, 1);
  Choose("EditClear");
  EXPECT_EQ(window->fpsfield().Text(), "2");
}

}  // namespace
