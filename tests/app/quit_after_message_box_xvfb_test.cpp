// The real program on an X server without a window manager: once a message box is closed, the
// keyboard is the main window's again, and Ctrl+Q pressed right then ends the program. Nobody
// but the program hands the focus back here; real pointer and key events from xdotool.
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <sstream>
#include <string>

#include "tests/support/support.h"
#include "tests/support/xvfb.h"

namespace {

using testsupport::WaitFor;
using testsupport::Xdotool;
using testsupport::XvfbServer;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A number from xdotool's --shell output ("X=12").
int ShellValue(const std::string& report, const std::string& name) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + "=", 0) == 0) return std::stoi(line.substr(name.size() + 1));
  return -1;
}

TEST(QuitUnderXvfb, CtrlQRightAfterMessageBoxesCloseEndsTheProgram) {
  if (!testsupport::ProgramsInstalled({"Xvfb", "xdotool"}))
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XvfbServer server;
  ASSERT_TRUE(server.Ready());
  QProcess program;
  ASSERT_TRUE(testsupport::StartOnServer(program, server, KOVREL_BINARY));
  auto xdotool = [&](std::vector<std::string> args) { return Xdotool(std::move(args), &server); };
  auto focused = [&] { return FirstLine(xdotool({"getwindowfocus"}).output); };

  std::string window;
  ASSERT_TRUE(WaitFor(
      [&] {
        window = FirstLine(xdotool({"search", "--onlyvisible", "--name", "^Kovrel$"}).output);
        return !window.empty() && focused() == window;
      },
      std::chrono::seconds(20)))
      << "the main window did not appear with the keyboard";

  // Start Processing with no clips: the render stops with a message box, then a second one.
  const std::string geometry = xdotool({"getwindowgeometry", "--shell", window}).output;
  const int menuBar = ShellValue(geometry, "HEIGHT") - 671;  // above the 837 x 671 content
  const int x = ShellValue(geometry, "X") + 14 + 75, y = ShellValue(geometry, "Y") + menuBar + 336 + 10;
  ASSERT_EQ(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}).status, 0);
  ASSERT_EQ(xdotool({"click", "1"}).status, 0);

  int closed = 0;
  std::string box;
  while (WaitFor(
      [&] {
        box = focused();
        return !box.empty() && box != window && xdotool({"getwindowname", box}).output == "kovrel\n";
      },
      std::chrono::seconds(closed == 0 ? 10 : 2))) {
    ASSERT_EQ(xdotool({"key", "Return"}).status, 0);
    ASSERT_TRUE(WaitFor([&] { return focused() != box; }, std::chrono::seconds(5))) << "Return left the box open";
    ++closed;
    ASSERT_LT(closed, 5);
  }
  EXPECT_EQ(closed, 2);

  EXPECT_TRUE(WaitFor([&] { return focused() == window; }, std::chrono::seconds(3)))
      << "the keyboard went to window " << focused() << ", not to the main window";
  ASSERT_EQ(xdotool({"key", "ctrl+q"}).status, 0);
  ASSERT_TRUE(testsupport::EndsWithin(program, std::chrono::seconds(5))) << "Ctrl+Q did not end the program";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
