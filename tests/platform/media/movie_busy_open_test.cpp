// Movies that take long to open on a loaded machine still open: the opening's bound is work, not
// time. The test shares one core with a thread that never sleeps, as a busy machine would.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/media/movie.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Ffmpeg;

// While one lives, this thread (and every thread it starts) runs on one core beside a thread
// that spins on the same core; the thread's own cores come back at the end.
class BusyCore {
public:
  BusyCore() {
    pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_);
    const int cpu = std::max(sched_getcpu(), 0);
    CPU_ZERO(&one_);
    CPU_SET(cpu, &one_);
    pinned_ = pthread_setaffinity_np(pthread_self(), sizeof one_, &one_) == 0;
    spinner_ = std::thread([this] {
      pthread_setaffinity_np(pthread_self(), sizeof one_, &one_);
      while (!stop_.load(std::memory_order_relaxed)) {
      }
    });
  }
  ~BusyCore() {
    stop_ = true;
    spinner_.join();
    pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_);
  }
  BusyCore(const BusyCore&) = delete;
  BusyCore& operator=(const BusyCore&) = delete;
  bool Pinned() const { return pinned_; }

private:
  cpu_set_t saved_{}, one_{};
  bool pinned_ = false;
  std::atomic<bool> stop_{false};
  std::thread spinner_;
};

// 100,000 frames of 16 x 16: 100 encoded once, the rest copies of them.
bool MakeManyTinyFrames(const fs::path& folder, const fs::path& file) {
  const fs::path hundred = folder / "hundred.mp4";
  return Ffmpeg({"-f", "lavfi", "-i", "testsrc=s=16x16:r=25", "-frames:v", "100", "-c:v", "libx264", "-pix_fmt",
                 "yuv420p", "-g", "100", hundred.string()}) &&
         Ffmpeg({"-stream_loop", "999", "-i", hundred.string(), "-c", "copy", file.string()});
}

bool MakeThreeHugeFrames(const fs::path& file) {
  return Ffmpeg({"-f", "lavfi", "-i", "color=c=gray:s=8192x8192:r=25", "-frames:v", "3", "-c:v", "libx264",
                 "-preset", "ultrafast", "-pix_fmt", "yuv420p", file.string()});
}

TEST(MovieBusyOpen, SlowMoviesOpenOnACoreSharedWithABusyThread) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    bool made;
    int width;
    std::size_t samples;
  };
  const Case cases[] = {
      {"many.mp4", MakeManyTinyFrames(dir.Path(), dir / "many.mp4"), 16, 100000},
      {"huge.mp4", MakeThreeHugeFrames(dir / "huge.mp4"), 8192, 3},
  };
  BusyCore busy;
  ASSERT_TRUE(busy.Pinned());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.made) << "the ffmpeg CLI could not make the movie";
    auto movie = platform::Movie::Open(dir / c.name);
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->BaseMovieWidth(), c.width);
    EXPECT_EQ(movie->SampleTimes().size(), c.samples);
  }
}

}  // namespace
