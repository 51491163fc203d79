// The real program whose start fails ends at once with status 1 instead of Qt's abort: where no
// display can be opened, with one line on stderr that names the way to run it; otherwise with
// Qt's own reason.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/xvfb.h"

namespace {

// A display number no X server on this machine holds: no socket, no lock file.
std::string UnusedDisplay() {
  for (int n = 611; n < 700; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) && !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
  return "";
}

// What the real program left when it ended by itself at the start.
struct Ended {
  bool ended = false;
  int status = -1;
  std::string errors, output;
};

// The program run with DISPLAY (empty: unset) and QT_QPA_PLATFORM (empty: unset) and nothing
// else that picks a display.
Ended RunStart(const std::string& display, const std::string& platform) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
    environment.remove(name);
  if (!display.empty()) environment.insert("DISPLAY", QString::fromStdString(display));
  if (!platform.empty()) environment.insert("QT_QPA_PLATFORM", QString::fromStdString(platform));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(KOVREL_BINARY, {});
  Ended ended;
  if (!program.waitForStarted(5000)) return ended;
  if (!program.waitForFinished(20000)) {
    program.kill();
    program.waitForFinished(3000);
    return ended;
  }
  ended.ended = program.exitStatus() == QProcess::NormalExit;
  ended.status = program.exitCode();
  ended.errors = program.readAllStandardError().toStdString();
  ended.output = program.readAllStandardOutput().toStdString();
  return ended;
}

TEST(NoDisplay, EndsWithStatusOneAndOneLineThatNamesTheRemedy) {
  struct Case {
    const char* what;
    std::string display;  // empty: DISPLAY unset
    std::string platform;  // empty: QT_QPA_PLATFORM unset
  };
  const std::string unused = UnusedDisplay();
  ASSERT_FALSE(unused.empty());
  const Case cases[] = {{"no DISPLAY", "", ""},
                        {"DISPLAY names no X server", unused, ""},
                        {"the X platform asked for, DISPLAY names no X server", unused, "xcb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Ended ended = RunStart(c.display, c.platform);
    const std::string& errors = ended.errors;
    ASSERT_TRUE(ended.ended) << "the program did not end by itself";
    EXPECT_EQ(ended.status, 1) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), '\n') << errors;
    EXPECT_NE(errors.find("no display could be opened"), std::string::npos) << errors;
    EXPECT_NE(errors.find("graphical session"), std::string::npos) << errors;
    EXPECT_NE(errors.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << errors;
    EXPECT_TRUE(ended.output.empty());
  }
}

// A start that fails for another reason than a missing display says Qt's reason, after the
// messages Qt gave on the way there, whatever DISPLAY holds.
TEST(NoDisplay, AStartThatFailsOtherwiseSaysQtsReasonAfterItsMessages) {
  const std::string unused = UnusedDisplay();
  ASSERT_FALSE(unused.empty());
  for (const std::string& display : {std::string(), unused}) {
    SCOPED_TRACE("DISPLAY " + (display.empty() ? std::string("unset") : display));
    const Ended ended = RunStart(display, "kovrel-no-such-platform");
    const std::string& errors = ended.errors;
    ASSERT_TRUE(ended.ended) << "the program did not end by itself";
    EXPECT_EQ(ended.status, 1) << errors;
    const auto held = errors.find("Could not find the Qt platform plugin \"kovrel-no-such-platform\"");
    const auto reason = errors.find("kovrel: the program could not start: ");
    ASSERT_NE(held, std::string::npos) << errors;
    ASSERT_NE(reason, std::string::npos) << errors;
    EXPECT_LT(held, reason) << errors;
    EXPECT_NE(errors.find("no Qt platform plugin could be initialized", reason), std::string::npos) << errors;
    EXPECT_EQ(errors.find("no display could be opened"), std::string::npos) << errors;
    EXPECT_EQ(errors.back(), '\n') << errors;
    EXPECT_TRUE(ended.output.empty());
  }
}

// Qt's messages are held while the start could still fail; a start that succeeds prints them.
TEST(NoDisplay, AStartThatSucceedsStillPrintsQtsMessagesOfTheStart) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("QT_LOGGING_RULES", "qt.qpa.plugin=true");
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(KOVREL_BINARY, {});
  ASSERT_TRUE(program.waitForStarted(5000));
  std::string errors;
  const bool printed = testsupport::WaitFor(
      [&] {
        program.waitForReadyRead(100);
        errors += program.readAllStandardError().toStdString();
        return errors.find("Successfully loaded Qt platform plugin") != std::string::npos;
      },
      std::chrono::seconds(20));
  program.kill();
  program.waitForFinished(5000);
  EXPECT_TRUE(printed) << errors;
}

}  // namespace
