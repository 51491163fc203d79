// Drop intake of one folder holding 10,000 files, delivered to the real main window (offscreen)
// as a Qt drop of the folder's URL: the walk asks for the folder's count before every child,
// filters the names, makes a clip of every file the filter accepts, sorts and appends them.
// Two folders: files the filter skips (the walk alone) and .mov files that are no movies (a
// clip each, whose movie fails to open). The reference lists the same folder with
// std::filesystem and sorts the names, the least any walk of it costs. The drop's own time is
// printed too, since it has a target of its own.
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/window1.h"
#include "app/window1_qt.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr int kPairs = 5;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void MakeFolder(const fs::path& folder, const char* extension) {
  fs::create_directories(folder);
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "CLIP%05d.%s", (i * 7919) % kFiles, extension);
    std::ofstream(folder / name) << "not a movie";
  }
}

struct DropRun {
  double seconds = 0;
  std::size_t clips = 0;
};

DropRun DropOnWindow(const fs::path& folder) {
  Window1 window;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
  QWidget& target = window.Internals().Content();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  const auto start = Clock::now();
  QApplication::sendEvent(&target, &enter);
  QApplication::sendEvent(&target, &drop);
  return DropRun{SecondsSince(start), window.fft.size()};
}

double ListAndSort(const fs::path& folder) {
  const auto start = Clock::now();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  const double seconds = SecondsSince(start);
  return seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Measured {
  std::vector<double> drops, references, ratios;
  std::size_t clips = 0;
};

// A warm-up, then the drop and the reference in turn.
Measured Measure(const fs::path& folder) {
  DropOnWindow(folder);
  ListAndSort(folder);
  Measured m;
  for (int pair = 0; pair < kPairs; ++pair) {
    const DropRun run = DropOnWindow(folder);
    const double reference = ListAndSort(folder);
    m.clips = run.clips;
    m.drops.push_back(run.seconds);
    m.references.push_back(reference);
    m.ratios.push_back(run.seconds / reference);
  }
  return m;
}

void PrintTable(const char* title, const Measured& m) {
  std::printf("\n%s: %zu clips made\n", title, m.clips);
  std::printf("%-6s %14s %18s %10s\n", "pair", "drop seconds", "list+sort seconds", "ratio");
  for (std::size_t pair = 0; pair < m.drops.size(); ++pair)
    std::printf("%-6zu %14.4f %18.5f %10.1f\n", pair + 1, m.drops[pair], m.references[pair], m.ratios[pair]);
  const auto [lowest, highest] = std::minmax_element(m.ratios.begin(), m.ratios.end());
  std::printf("%-6s %14.4f %18.5f %10.1f  (ratio spread %.1f .. %.1f)\n", "median", Median(m.drops),
              Median(m.references), Median(m.ratios), *lowest, *highest);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  char pattern[] = "/tmp/kovrel_bench_drop_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  MakeFolder(dir / "stills", "jpg");
  MakeFolder(dir / "clips", "mov");
  const Measured walk = Measure(dir / "stills");
  const Measured clips = Measure(dir / "clips");
  fs::remove_all(dir);
  if (walk.clips != 0 || clips.clips != std::size_t(kFiles)) {
    std::fprintf(stderr, "the drops made %zu and %zu clips\n", walk.clips, clips.clips);
    return 1;
  }

  std::printf("one folder of %d files dropped on the main window (offscreen); %d pairs after a warm-up\n", kFiles,
              kPairs);
  PrintTable("files the extension filter skips (the walk alone)", walk);
  PrintTable(".mov files that are no movies (a clip each; the movie reader tries each file)", clips);
  std::printf("RESULT drop_10000_files_ratio %.1f\n", Median(walk.ratios));
  std::printf("RESULT drop_10000_files_seconds %.3f\n", Median(walk.drops));
  std::printf("RESULT drop_10000_clips_ratio %.1f\n", Median(clips.ratios));
  std::printf("RESULT drop_10000_clips_seconds %.3f\n", Median(clips.drops));
  return 0;
}
