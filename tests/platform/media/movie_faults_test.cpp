// Damaged movies that once stopped a read or drew a sanitizer report, read to the end through
// the movie layer the way the renderer reads them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/media/movie.h"
#include "platform/media/picture.h"
#include "tests/support/movie_mutants.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A few hundred milliseconds a read, under the sanitizers too.
constexpr int kHevcReads = 50;
constexpr int kFaultFramesWalked = 1000;
// Far past any read of these files; a read still going then waits for ever, and no later test
// would run either: the program ends with the read named.
constexpr auto kLongestRead = 30s;

fs::path Fault(const std::string& name) { return (fs::path(KOVREL_FAULTS_DIR) / name).lexically_normal(); }

// Ends the program, saying what was being read, when the read outlives the limit.
class ReadDeadline {
public:
  explicit ReadDeadline(std::string what)
      : what_(std::move(what)), thread_([this] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, kLongestRead, [this] { return finished_; })) {
            std::fprintf(stderr, "%s waited past %lld s\n", what_.c_str(),
                         static_cast<long long>(kLongestRead.count()));
            std::abort();
          }
        }) {}
  ~ReadDeadline() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }
  ReadDeadline(const ReadDeadline&) = delete;
  ReadDeadline& operator=(const ReadDeadline&) = delete;

private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

TEST(MovieFaults, DamagedTenBitHevcIsReadToTheEndEveryTime) {
  const fs::path file = Fault("hevc10-slice-hang.mkv");
  if (!fs::exists(file)) GTEST_SKIP() << file << " is not there";
  // Its decoder once waited for ever in a few reads in a hundred.
  for (int read = 0; read < kHevcReads; ++read) {
    SCOPED_TRACE("read " + std::to_string(read));
    ReadDeadline deadline("read " + std::to_string(read) + " of " + file.string());
    const auto outcome = testsupport::ReadLikeTheRenderer(file, kFaultFramesWalked);
    EXPECT_EQ(outcome.fault, "");
    // Read by decoding it, not by giving up on a decode that stalled.
    EXPECT_EQ(platform::StuckDecodeThreads(), 0);
    if (read == 0) {
      EXPECT_TRUE(outcome.opened);
      EXPECT_GT(outcome.pictures, 0);
    }
  }
}

TEST(MovieFaults, FramesTaggedWithAColourSpaceFfmpegDoesNotNameConvert) {
  const fs::path file = Fault("av1-colorspace-254.webm");
  if (!fs::exists(file)) GTEST_SKIP() << file << " is not there";
  ReadDeadline deadline("the read of " + file.string());
  EXPECT_EQ(testsupport::ReadLikeTheRenderer(file, kFaultFramesWalked).fault, "");
  // Every frame converted to RGB (a pixel read does it), the tagged ones among them: under the
  // sanitizers a load of the tag as its enum ends the program.
  auto movie = platform::Movie::Open(file);
  ASSERT_NE(movie, nullptr);
  const auto& times = movie->SampleTimes();
  ASSERT_FALSE(times.empty());
  std::size_t converted = 0;
  for (int32_t time : times) {
    auto picture = movie->MoviePictureFramesMBS(time);
    if (!picture) continue;
    picture->Pixel(picture->Width() / 2, picture->Height() / 2);
    ++converted;
  }
  EXPECT_EQ(converted, times.size());
}

}  // namespace
