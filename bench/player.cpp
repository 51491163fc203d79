// Playback of the preview player: a 25 fps 1280x720 H.264 clip played in the real main window
// (offscreen) for some seconds, counting the distinct frames the player brought on screen per
// second of playback, against the movie's own rate. A ratio of 1 means no frame was skipped.
// For the headroom, the same frames fetched back to back without a clock.
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/window1.h"
#include "platform/media/movie.h"

namespace {

using Clock = std::chrono::steady_clock;

// This must match the r=25 in MakeClip, because the ratio divides by it.
constexpr double kRate = 25;
// The clip is longer than the play time, so 8 s of playback at normal speed stays inside the clip.
constexpr int kClipSeconds = 12;
constexpr int kPlaySeconds = 8;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Succeeds only when ffmpeg exits 0. The path is single-quoted for the shell.
bool MakeClip(const std::filesystem::path& file) {
  const std::string command =
      "ffmpeg -y -loglevel error -f lavfi -i testsrc2=s=1280x720:r=25 -t " + std::to_string(kClipSeconds) +
      " -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + file.string() + "'";
  return std::system(command.c_str()) == 0;
}

struct Playback {
  uint64_t frames = 0;
  double wallSeconds = 0, movieSeconds = 0;
};

// The clip is put into fft with curfile 0 before load. If the player has no movie, the default
// Playback comes back with wallSeconds 0, which main treats as failure.
Playback PlayInTheWindow(const std::filesystem::path& file) {
  Window1 window;
  window.Show();
  auto clip = std::make_shared<folderitemand>(platform::FolderItem::FromPath(file));
  window.fft.push_back(clip);
  window.curfile = 0;
  qtp& player = window.qtp1();
  player.load(clip);
  Playback run;
  if (!player.Movie()) return run;

  // The counter is read before playback starts, so frames counts only what this play brought on
  // screen.
  const uint64_t before = player.FramesShown();
  QEventLoop loop;
  // The timer quits the loop after kPlaySeconds. Until then exec processes events, and those
  // events are what drive playback.
  QTimer::singleShot(kPlaySeconds * 1000, &loop, &QEventLoop::quit);
  const auto start = Clock::now();
  player.Playpause();
  loop.exec();
  // Position is read before the second Playpause stops playback.
  run.movieSeconds = player.Position();
  run.wallSeconds = SecondsSince(start);
  player.Playpause();
  run.frames = player.FramesShown() - before;
  return run;
}

// Every sample fetched in order, as fast as the reader goes.
double FetchRate(const std::filesystem::path& file) {
  // The timer starts after Open, so opening the file is not part of the rate. Only samples for
  // which MoviePictureFramesMBS returns true count as frames.
  auto movie = platform::Movie::Open(file);
  if (!movie) return 0;
  const auto start = Clock::now();
  int frames = 0;
  for (int32_t time : movie->SampleTimes()) {
    if (movie->MoviePictureFramesMBS(time)) ++frames;
  }
  return frames / SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  char pattern[] = "/tmp/kovrel_bench_player_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::filesystem::path dir = pattern;
  const std::filesystem::path clip = dir / "clip25.mp4";
  if (!MakeClip(clip)) {
    std::fprintf(stderr, "the ffmpeg CLI could not make the clip\n");
    std::filesystem::remove_all(dir);
    return 1;
  }

  const Playback run = PlayInTheWindow(clip);
  const double fetchRate = FetchRate(clip);
  std::filesystem::remove_all(dir);
  // wallSeconds stays 0 only when PlayInTheWindow returned early.
  if (run.wallSeconds <= 0) {
    std::fprintf(stderr, "the player did not open the clip\n");
    return 1;
  }

  // For example, 200 frames over 8.0 s is 25 per second, which gives a ratio of 1.0. 180 frames
  // gives 22.5 and a ratio of 0.9.
  const double shownPerSecond = run.frames / run.wallSeconds;
  const double ratio = shownPerSecond / kRate;
  std::printf("clip: 1280x720 H.264, %.0f fps, %d s; played %d s in the preview player\n", kRate, kClipSeconds,
              kPlaySeconds);
  std::printf("%-34s %10s\n", "", "value");
  std::printf("%-34s %10.2f\n", "wall seconds of playback", run.wallSeconds);
  std::printf("%-34s %10.2f\n", "movie seconds played", run.movieSeconds);
  std::printf("%-34s %10llu\n", "distinct frames shown", static_cast<unsigned long long>(run.frames));
  std::printf("%-34s %10.2f\n", "frames shown per second", shownPerSecond);
  std::printf("%-34s %10.2f\n", "movie rate (reference)", kRate);
  std::printf("%-34s %10.3f\n", "ratio shown / movie rate", ratio);
  std::printf("%-34s %10.1f\n", "frames fetched per second, no clock", fetchRate);
  // For example, 250 fetches per second over the 25 fps rate gives a headroom of 10.
  std::printf("%-34s %10.2f\n", "headroom (fetch rate / movie rate)", fetchRate / kRate);
  std::printf("RESULT player_fps_ratio %.3f\n", ratio);
  std::printf("RESULT player_fetch_headroom %.2f\n", fetchRate / kRate);
  return 0;
}
