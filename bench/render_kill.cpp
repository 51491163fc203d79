// What a killed render loses: the standard mix (bench/render_support.h) is rendered in a child
// process that is killed with SIGKILL at ten moments spread over the render (once it has handed
// the writer 30, 53, 76, ... frames: steps of 23 land at every place inside a fragment). For
// each, the frames the renderer had handed to the writer are compared with the frames that decode
// from the file left behind. A last, unkilled render checks the bench's own counting.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/render_support.h"
#include "platform/media/movie_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMoments = 10;
constexpr int64_t kFirstKill = 30;  // frames handed to the writer
constexpr int64_t kKillSpacing = 23;
constexpr double kFrameRate = 25;

struct Shared {
  std::atomic<int64_t> added{0};
};

// Forks a render of the clips into `output` that publishes every picture it adds in `shared`.
pid_t StartRender(int argc, char** argv, const fs::path& clips, const fs::path& output, Shared* shared) {
  pid_t child = fork();
  if (child != 0) return child;
  int status = benchrender::RenderInThisProcess(argc, argv, clips, output, 5, [shared] {
    platform::SetPictureAddedObserverForTesting([shared](int64_t added) { shared->added = added; });
  });
  _exit(status);
}

struct Kill {
  int64_t at = 0;
  int64_t added = 0;
  int kept = 0;
  double LostSeconds() const { return double(added - kept) / kFrameRate; }
};

Kill KillAt(int argc, char** argv, const fs::path& clips, const fs::path& output, Shared* shared, int64_t at) {
  shared->added = 0;
  fs::create_directories(output);
  pid_t child = StartRender(argc, argv, clips, output, shared);
  int status = 0;
  bool ended = false;
  while (shared->added < at && !ended) {
    ended = waitpid(child, &status, WNOHANG) == child;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  Kill result;
  result.at = at;
  result.added = shared->added;
  result.kept = benchrender::CountFrames(output / "kovrel_output.mov", true);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path work = fs::temp_directory_path() / ("kovrel-bench-kill-" + std::to_string(getpid()));
  fs::path clips = work / "clips";
  fs::create_directories(clips);
  std::printf("making clips...\n");
  if (!benchrender::MakeClips(clips, 20)) {
    std::printf("could not make the clips with the ffmpeg CLI\n");
    return 1;
  }
  void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return 1;
  auto* shared = new (memory) Shared;

  std::printf("%-8s %10s %10s %10s %10s\n", "kill at", "handed", "kept", "lost", "lost s");
  std::vector<double> losses;
  for (int i = 0; i < kMoments; ++i) {
    Kill k = KillAt(argc, argv, clips, work / ("killed" + std::to_string(i)), shared, kFirstKill + i * kKillSpacing);
    losses.push_back(k.LostSeconds());
    std::printf("%-8lld %10lld %10d %10lld %10.2f\n", (long long)k.at, (long long)k.added, k.kept,
                (long long)(k.added - k.kept), k.LostSeconds());
  }
  // An unkilled render: every frame added must be in the file.
  shared->added = 0;
  fs::path whole = work / "whole";
  fs::create_directories(whole);
  int status = 0;
  waitpid(StartRender(argc, argv, clips, whole, shared), &status, 0);
  const int wholeKept = benchrender::CountFrames(whole / "kovrel_output.mov", true);
  std::printf("unkilled: added %lld, in the file %d\n", (long long)shared->added.load(), wholeKept);

  std::sort(losses.begin(), losses.end());
  std::printf("RESULT kill_loss_max_seconds %.2f\n", losses.back());
  std::printf("RESULT kill_loss_median_seconds %.2f\n", (losses[kMoments / 2 - 1] + losses[kMoments / 2]) / 2);
  std::printf("RESULT kill_unkilled_missing_frames %lld\n", (long long)(shared->added - wholeKept));
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return 0;
}
