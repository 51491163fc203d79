// The real program started where no display can be opened ends at once with status 1 and one
// line on stderr that names the way to run it, instead of Qt's abort.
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

TEST(NoDisplay, EndsWithStatusOneAndOneLineThatNamesTheRemedy) {
  struct Case {
    const char* what;
    std::string display;  // empty: DISPLAY unset
  };
  const std::string unused = UnusedDisplay();
  ASSERT_FALSE(unused.empty());
  const Case cases[] = {{"no DISPLAY", ""}, {"DISPLAY names no X server", unused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
      environment.remove(name);
    if (!c.display.empty()) environment.insert("DISPLAY", QString::fromStdString(c.display));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(KOVREL_BINARY, {});
    ASSERT_TRUE(program.waitForStarted(5000));
    if (!program.waitForFinished(20000)) {
      program.kill();
      program.waitForFinished(3000);
      ADD_FAILURE() << "the program did not end";
      continue;
    }
    const std::string errors = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), 1) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.back(), '\n') << errors;
    EXPECT_NE(errors.find("no display could be opened"), std::string::npos) << errors;
    EXPECT_NE(errors.find("graphical session"), std::string::npos) << errors;
    EXPECT_NE(errors.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << errors;
    EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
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
