// The program raises its soft limit on open files to the hard limit when it starts: a render
// keeps one file open for each clip.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The soft and hard "Max open files" of a running process; 0, 0 when not readable.
std::pair<unsigned long long, unsigned long long> OpenFileLimits(qint64 pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  while (std::getline(limits, line)) {
    if (line.rfind("Max open files", 0) != 0) continue;
    std::istringstream fields(line.substr(std::string("Max open files").size()));
    unsigned long long soft = 0, hard = 0;
    fields >> soft >> hard;
    return {soft, hard};
  }
  return {0, 0};
}

TEST(OpenFileLimitAtStart, SoftLimitRaisedToTheHardOne) {
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_max == RLIM_INFINITY || files.rlim_max < 512) GTEST_SKIP() << "no finite hard limit to raise to";
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.setChildProcessModifier([] {
    rlimit lowered{};
    getrlimit(RLIMIT_NOFILE, &lowered);
    lowered.rlim_cur = 256;
    setrlimit(RLIMIT_NOFILE, &lowered);
  });
  program.start(KOVREL_BINARY, {});
  ASSERT_TRUE(program.waitForStarted(5000));
  // Until the program has started, it may still show the limit it was given.
  std::pair<unsigned long long, unsigned long long> seen;
  for (int tries = 0; tries < 100; ++tries) {
    seen = OpenFileLimits(program.processId());
    if (seen.first == files.rlim_max) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  program.kill();
  program.waitForFinished(5000);
  EXPECT_EQ(seen.first, files.rlim_max);
  EXPECT_EQ(seen.second, files.rlim_max);
}

}  // namespace
