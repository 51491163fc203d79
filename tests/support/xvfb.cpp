#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <cstdlib>

namespace testsupport {

XvfbServer::XvfbServer() {
  server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  if (!server_.waitForStarted(5000)) return;
  WaitFor(
      [&] {
        server_.waitForReadyRead(100);
        output_ += server_.readAllStandardOutput().toStdString();
        return output_.find('\n') != std::string::npos;
      },
      std::chrono::seconds(10));
  if (output_.find('\n') != std::string::npos) name_ = ":" + output_.substr(0, output_.find('\n'));
}

XvfbServer::~XvfbServer() {
  server_.terminate();
  if (!server_.waitForFinished(3000)) server_.kill();
  server_.waitForFinished(3000);
}

namespace {
constexpr const char* kCopyVariable = "KOVREL_TEST_UNDER_XVFB";
}

bool InsideXvfbCopy() { return std::getenv(kCopyVariable) != nullptr; }

CommandResult RunCurrentTestUnderXvfb(const XvfbServer& server) {
  CommandResult result;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr || !server.Ready()) return result;
  QProcess copy;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", QString::fromStdString(server.Name()));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert(kCopyVariable, "1");
  copy.setProcessEnvironment(environment);
  copy.setProcessChannelMode(QProcess::MergedChannels);
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  copy.start(QCoreApplication::applicationFilePath(), {QString::fromStdString(filter)});
  if (!copy.waitForStarted(10000)) return result;
  if (!copy.waitForFinished(120000)) {
    copy.kill();
    copy.waitForFinished(5000);
  }
  result.output = copy.readAll().toStdString();
  result.status = copy.exitStatus() == QProcess::NormalExit ? copy.exitCode() : -1;
  return result;
}

}  // namespace testsupport
