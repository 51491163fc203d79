// Reading a 3-clip settings log (CRLF line ends) one of whose lines carries megabytes of spaces,
// through the real window (shown offscreen and painted) and its "opn" button, against the least
// any reader costs: a plain std::getline loop over the same file into a list of lines. The long
// line stands as a header field, as the name of the clip the editor shows, and as a probed
// brightness line. Time is a median ratio of alternating runs; the time at 16 MB over the time
// at 4 MB shows whether reading grows with the file (4) or faster; peak memory is measured in a
// child process per read and given per byte of the log.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/window1.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/core/folderitem.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPairs = 5;
constexpr std::size_t kMegabyte = std::size_t(1) << 20;

enum class Where { Field, ShownName, Probe, Nowhere };
struct Case {
  const char* name;
  Where where;
};
const Case kCases[] = {{"field", Where::Field}, {"name", Where::ShownName}, {"probe", Where::Probe}};

std::string LogText(Where where, std::size_t spaces) {
  const std::string pad(spaces, ' ');
  auto padIf = [&](Where here) { return where == here ? pad : std::string(); };
  std::string text = "p1:" + padIf(Where::Field) + "1\r\np2:2\r\np3:3\r\np4:4\r\n------------\r\n"
                     "Extensions:mov\r\n------------\r\nOutput Width:320\r\nOutput Height:240\r\n------------\r\n"
                     "gettingthere:50\r\nFading:0.5\r\nEqual Fade Duration:2\r\n------------\r\n"
                     "________________________\r\n3 files...\r\n------------\r\n";
  for (int clip = 1; clip <= 3; ++clip) {
    const bool first = clip == 1;
    text += "File " + std::to_string(clip) + ":" + (first ? padIf(Where::ShownName) : "") + "a.mov\r\n";
    text += "file start:1\r\nBrightness:" + (clip == 2 ? padIf(Where::Probe) : "") + "10\r\n///////////\r\n";
  }
  return text;
}

fs::path WriteLog(const fs::path& dir, Where where, std::size_t megabytes) {
  const fs::path file = dir / ("log" + std::to_string(int(where)) + "_" + std::to_string(megabytes) + ".txt");
  std::ofstream(file, std::ios::binary) << LogText(where, megabytes * kMegabyte);
  return file;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Reads `file` as a log through the window's "opn" button and lets the window paint.
double ReadThroughWindow(Window1& window, platform::ScriptedDialogs& dialogs, const fs::path& file) {
  dialogs.openAnswers.push_back(platform::FolderItem::FromPath(file));
  const auto start = Clock::now();
  window.logb1().Push();
  QApplication::processEvents();
  const double seconds = SecondsSince(start);
  if (window.fft.size() != 3) std::fprintf(stderr, "%s: %zu clips read, not 3\n", file.c_str(), window.fft.size());
  return seconds;
}

double ReadWithGetline(const fs::path& file) {
  const auto start = Clock::now();
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return SecondsSince(start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Timed {
  double kovrel = 0, reference = 0, ratio = 0, lowest = 0, highest = 0;
};

// A warm-up, then the window's read and the reference in turn. Before each read the window
// reads a plain log, so that every timed read changes what the window shows.
Timed Time(Window1& window, platform::ScriptedDialogs& dialogs, const fs::path& file, const fs::path& plain) {
  ReadThroughWindow(window, dialogs, file);
  ReadWithGetline(file);
  std::vector<double> kovrel, reference, ratios;
  for (int pair = 0; pair < kPairs; ++pair) {
    ReadThroughWindow(window, dialogs, plain);
    kovrel.push_back(ReadThroughWindow(window, dialogs, file));
    reference.push_back(ReadWithGetline(file));
    ratios.push_back(kovrel.back() / reference.back());
  }
  const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
  return {Median(kovrel), Median(reference), Median(ratios), *lowest, *highest};
}

struct Shown {
  std::unique_ptr<Window1> window = std::make_unique<Window1>();
  platform::ScriptedDialogs* dialogs = nullptr;
  Shown() {
    auto scripted = std::make_unique<platform::ScriptedDialogs>();
    dialogs = scripted.get();
    platform::SetDialogs(std::move(scripted));
    window->Show();
    QApplication::processEvents();
  }
};

// Peak resident memory of a copy of this program that makes a window and reads `file` once.
long PeakKilobytesReading(const fs::path& file) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/proc/self/exe", "bench_log_read", "--read-once", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  if (argc == 3 && std::string(argv[1]) == "--read-once") {
    Shown shown;
    ReadThroughWindow(*shown.window, *shown.dialogs, argv[2]);
    return shown.window->fft.size() == 3 ? 0 : 1;
  }
  char pattern[] = "/tmp/kovrel_bench_log_read_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  Shown shown;

  std::printf("%-8s %6s %14s %16s %10s %16s %14s\n", "line", "MB", "read seconds", "getline seconds", "ratio",
              "ratio spread", "peak MB/log MB");
  const fs::path plain = WriteLog(dir, Where::Nowhere, 0);
  const long baseline = PeakKilobytesReading(plain);
  double worstMemory = 0, nameAt4 = 0, nameAt16 = 0, worstRatio = 0;
  for (const Case& c : kCases) {
    for (std::size_t megabytes : {std::size_t(4), std::size_t(16)}) {
      const fs::path file = WriteLog(dir, c.where, megabytes);
      const Timed t = Time(*shown.window, *shown.dialogs, file, plain);
      const long peak = PeakKilobytesReading(file);
      const double perLogByte = double(peak - baseline) * 1024 / double(fs::file_size(file));
      std::printf("%-8s %6zu %14.4f %16.5f %10.1f %7.1f .. %6.1f %14.1f\n", c.name, megabytes, t.kovrel, t.reference,
                  t.ratio, t.lowest, t.highest, perLogByte);
      if (megabytes == 4) worstRatio = std::max(worstRatio, t.ratio);
      if (megabytes == 16) worstMemory = std::max(worstMemory, perLogByte);  // fixed costs drowned
      if (c.where == Where::ShownName) (megabytes == 4 ? nameAt4 : nameAt16) = t.kovrel;
    }
  }
  std::printf("\nbaseline peak (a log without the long line): %.1f MB\n", double(baseline) / 1024);
  std::printf("RESULT log_read_4mb_line_vs_getline %.2f\n", worstRatio);
  std::printf("RESULT log_read_16mb_over_4mb_time %.2f\n", nameAt16 / nameAt4);
  std::printf("RESULT log_read_16mb_peak_memory_per_log_byte %.2f\n", worstMemory);
  std::error_code error;
  fs::remove_all(dir, error);
  return 0;
}
