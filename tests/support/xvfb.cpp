/*
 * Starts Xvfb and openbox as child processes, runs the current test again in a copy of this test
 * program on that display, starts other programs there and drives the real pointer with xdotool.
 * XvfbServer learns its display from what Xvfb prints, and Ready means a name was read.
 * WindowManager, the test copy and StartOnServer each get that name as DISPLAY in their own
 * environment, while this process's environment stays as it was. Each stop terminates first and
 * kills after three seconds.
 */
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QTest>
#include <QWidget>
#include <cstdlib>

namespace testsupport {

bool ProgramsInstalled(const std::vector<std::string>& programs) {
  std::string check = "true";
  // Each name is quoted into one shell chain that stops at the first missing program; "true" leads
  // so that an empty list answers 0, e.g. {"xprop"} gives "true && command -v 'xprop'".
  for (const auto& program : programs) check += " && command -v '" + program + "'";
  return Run({"sh", "-c", check}).status == 0;
}

XvfbServer::XvfbServer() {
  // Without -noreset the server resets each time its last client leaves and drops any client that
  // connects meanwhile: a program starting while an xdotool probe ends would lose its display.
  server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
  if (!server_.waitForStarted(5000)) return;
  // With -displayfd 1 Xvfb writes the display number it chose and a newline to standard output;
  // pieces are gathered until that newline appears.
  WaitFor(
      [&] {
        server_.waitForReadyRead(100);
        output_ += server_.readAllStandardOutput().toStdString();
        return output_.find('\n') != std::string::npos;
      },
      std::chrono::seconds(10));
  // "7\n" becomes ":7"; with no newline within ten seconds the name stays empty and Ready is
  // false.
  if (output_.find('\n') != std::string::npos) name_ = ":" + output_.substr(0, output_.find('\n'));
}

XvfbServer::~XvfbServer() {
  server_.terminate();
  if (!server_.waitForFinished(3000)) server_.kill();
  // The second wait collects the process after kill.
  server_.waitForFinished(3000);
}

WindowManager::WindowManager(const XvfbServer& server) {
  if (!server.Ready()) return;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(server.Name()));
  manager_.setProcessEnvironment(environment);
  manager_.setStandardOutputFile(QProcess::nullDevice());
  manager_.setStandardErrorFile(QProcess::nullDevice());
  manager_.start("openbox", {"--sm-disable"});
  if (!manager_.waitForStarted(5000)) return;
  // A window manager names its check window on the root once it manages the screen.
  ready_ = WaitFor(
      [&] {
        const CommandResult root = Run({"xprop", "-display", server.Name(), "-root", "_NET_SUPPORTING_WM_CHECK"});
        return root.output.find("window id") != std::string::npos;
      },
      std::chrono::seconds(10));
}

WindowManager::~WindowManager() {
  // Nothing to stop when openbox never started or has already ended.
  if (manager_.state() == QProcess::NotRunning) return;
  manager_.terminate();
  if (!manager_.waitForFinished(3000)) manager_.kill();
  manager_.waitForFinished(3000);
}

namespace {
constexpr const char* kCopyVariable = "KOVREL_TEST_UNDER_XVFB";
}

bool InsideXvfbCopy() { return std::getenv(kCopyVariable) != nullptr; }

CommandResult RunCurrentTestUnderXvfb(const XvfbServer& server) {
  CommandResult result;
  // Null when called outside a running test.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr || !server.Ready()) return result;
  QProcess copy;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(server.Name()));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert(kCopyVariable, "1");
  copy.setProcessEnvironment(environment);
  copy.setProcessChannelMode(QProcess::MergedChannels);
  // The copy runs only this test, e.g. "--gtest_filter=Suite.Name".
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  copy.start(QCoreApplication::applicationFilePath(), {QString::fromStdString(filter)});
  if (!copy.waitForStarted(10000)) return result;
  // A copy still running after two minutes is killed, so its status below is -1.
  if (!copy.waitForFinished(120000)) {
    copy.kill();
    copy.waitForFinished(5000);
  }
  result.output = copy.readAll().toStdString();
  // A crash or kill gives -1, so only a normal exit with code 0 counts as a pass.
  result.status = copy.exitStatus() == QProcess::NormalExit ? copy.exitCode() : -1;
  return result;
}

bool StartOnServer(QProcess& program, const XvfbServer& server, const QString& binary) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(server.Name()));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  program.setProcessEnvironment(environment);
  program.start(binary, {});
  return program.waitForStarted(5000);
}

bool EndsWithin(QProcess& program, std::chrono::milliseconds limit) {
  if (program.state() == QProcess::NotRunning || program.waitForFinished(int(limit.count()))) return true;
  program.kill();
  program.waitForFinished(3000);
  return false;
}

CommandResult Xdotool(std::vector<std::string> args, const XvfbServer* server) {
  args.insert(args.begin(), "xdotool");
  // env sets DISPLAY for xdotool alone, e.g. "env DISPLAY=:7 xdotool click 1".
  if (server != nullptr) args.insert(args.begin(), {"env", "DISPLAY=" + server->Name()});
  return Run(args);
}

int ClickAt(const QWidget& widget, QPoint at, int clicks) {
  const QPoint global = widget.mapToGlobal(at);
  // --sync returns only once the pointer is at the point; the widget's global coordinates must be
  // those of the display xdotool acts on.
  if (Xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}).status != 0) return -1;
  // The move reaches the widget (enter and hover) before the press.
  QTest::qWait(100);
  // Button 1, pressed `clicks` times with 80 ms between presses.
  return Xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"}).status;
}

}  // namespace testsupport
