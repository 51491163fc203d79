#include "tests/support/xvfb.h"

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

}  // namespace testsupport
