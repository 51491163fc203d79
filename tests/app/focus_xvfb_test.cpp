// The master gettingthere field, left by the pointer while it has the focus, gives the focus back
// to the window: the keys typed next reach the window's own handlers ("t" taps), and no field's
// text changes. Real pointer and key events, from xdotool through an X server, to this
// process's own window.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "tests/app/window_fixture.h"
#include "tests/support/support.h"
#include "tests/support/xvfb.h"

namespace {

int Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return testsupport::Run(args).status;
}

// Moves the real pointer to a point of a widget.
int PointerTo(const QWidget& widget, QPoint at) {
  const QPoint global = widget.mapToGlobal(at);
  return Xdotool({"mousemove", std::to_string(global.x()), std::to_string(global.y())});
}

TEST(FocusUnderXvfb, KeysTypedAfterThePointerLeavesTheFocusedMasterFieldReachTheWindow) {
  if (!testsupport::InsideXvfbCopy()) {
    if (!testsupport::ProgramsInstalled({"Xvfb", "xdotool"}))
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    testsupport::XvfbServer server;
    ASSERT_TRUE(server.Ready());
    const testsupport::CommandResult copy = testsupport::RunCurrentTestUnderXvfb(server);
    EXPECT_EQ(copy.status, 0) << copy.output;
    return;
  }

  Window1 window;
  window.Show();
  QWidget& top = window.Internals().Widget();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  QWidget& master = *platform::WidgetOf(window.gettingthere());

  // Into the master field with a real click, and one key typed there.
  ASSERT_EQ(PointerTo(master, master.rect().center()), 0);
  ASSERT_EQ(Xdotool({"click", "1"}), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.gettingthere().HasFocus(); }, 5000));
  ASSERT_EQ(Xdotool({"key", "5"}), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.gettingthere().Text() != "100"; }, 5000))
      << "a key typed in the master field under the pointer is its own";

  // Out to the window's background: the field is disabled and the focus goes to no field.
  const FieldTexts typed = TextsOfFields(window);
  ASSERT_EQ(PointerTo(window.Internals().Content(), QPoint(700, 540)), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.gettingthere().Enabled(); }, 5000));
  EXPECT_FALSE(window.haivy().HasFocus()) << "Fading took the focus";

  // "7" would replace the fade if Fading had it; "t" is the window's tap.
  ASSERT_EQ(Xdotool({"key", "7"}), 0);
  ASSERT_EQ(Xdotool({"key", "t"}), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.lasttap != 0; }, 5000)) << "the t key did not reach the window";
  EXPECT_EQ(window.haivy().Text(), "25");
  EXPECT_EQ(TextsOfFields(window), typed);
}

}  // namespace
