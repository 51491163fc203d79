// The real program on a real X server: it starts, maps its main window at its stored size and
// ends with status 0 on Ctrl+Q.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/support.h"
#include "tests/support/xvfb.h"

namespace {

// The number after a label in xwininfo's report; -1 when missing.
int Field(const std::string& report, const std::string& label) {
  const std::size_t at = report.find(label);
  if (at == std::string::npos) return -1;
  return std::atoi(report.c_str() + at + label.size());
}

using testsupport::WaitFor;
using testsupport::XvfbServer;

TEST(SmokeUnderXvfb, StartsAtItsSizeAndQuitsWithStatusZeroOnCtrlQ) {
  if (!testsupport::ProgramsInstalled({"Xvfb", "xdotool"}))
    GTEST_SKIP() << "Xvfb or xdotool is not installed";
  XvfbServer server;
  ASSERT_TRUE(server.Ready());

  QProcess program;
  ASSERT_TRUE(testsupport::StartOnServer(program, server, KOVREL_BINARY));

  const std::vector<std::string> xdotool = {"env", "DISPLAY=" + server.Name(), "xdotool"};
  auto with = [&](std::vector<std::string> args) {
    std::vector<std::string> command = xdotool;
    command.insert(command.end(), args.begin(), args.end());
    return testsupport::Run(command);
  };
  std::string window;
  const bool mapped = WaitFor(
      [&] {
        auto found = with({"search", "--onlyvisible", "--name", "^Kovrel$"});
        if (found.status != 0 || found.output.empty()) return false;
        window = found.output.substr(0, found.output.find('\n'));
        return true;
      },
      std::chrono::seconds(20));
  ASSERT_TRUE(mapped) << "no window named Kovrel appeared";

  const std::string info = testsupport::Run({"xwininfo", "-display", server.Name(), "-id", window}).output;
  const int width = Field(info, "Width:"), height = Field(info, "Height:");
  EXPECT_EQ(width, 837);
  // The menu bar sits above the 837 x 671 content area, inside the window.
  EXPECT_GT(height, 671);
  EXPECT_LT(height, 671 + 60);

  with({"windowfocus", "--sync", window});
  with({"key", "--clearmodifiers", "ctrl+q"});
  if (!program.waitForFinished(5000)) with({"key", "--window", window, "ctrl+q"});
  ASSERT_TRUE(testsupport::EndsWithin(program, std::chrono::seconds(5))) << "Ctrl+Q did not end the program";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
