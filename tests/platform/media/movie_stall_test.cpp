// A decode that blocks inside the decoder for ever (as FFmpeg's can on a damaged stream) holds
// up neither the reader nor the other movies nor the waits for the workers: its movie gives
// nothing from then on, and the thread left in it is replaced.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/media/decode_watch.h"
#include "platform/media/movie.h"
#include "tests/support/support.h"

namespace {
namespace stall {  // its own names in the folder's unity build

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::Movie;
using platform::MoviePtr;

// Short for a test, yet far past a gap between two calls of a small decode on a loaded machine
// under the sanitizers.
constexpr auto kLimit = 1000ms;
// Far past the shortened limit, and short of the usual one: a read that waits this long waited
// for the hung decode itself, or by the usual limit.
constexpr auto kWaitedForTheHang = 5s;
constexpr int kFrames = 30;
constexpr int kRedHung = 60, kRedGood = 180;

fs::path MakeClip(const testsupport::TempDir& dir, const std::string& name, int red) {
  const fs::path file = dir / name;
  const bool made = testsupport::MakeNumberedClip(file, 64, 48, 25, kFrames, red,
                                                  {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv444p", "-qp", "0"});
  return made ? file : fs::path();
}

// Whether the hung clip's movie shows its frame `n` (a frame that does not decode shows black).
bool Shows(Movie& movie, int n) { return testsupport::NumberedFrameShown(movie, n, kRedHung) == n; }

// Hangs the decodes of one clip, and lets the threads left in them go at the end, so that none
// outlives the test.
class MovieStall : public ::testing::Test {
protected:
  void SetUp() override {
    hung = MakeClip(dir, "hung.mp4", kRedHung);
    good = MakeClip(dir, "good.mp4", kRedGood);
    ASSERT_FALSE(hung.empty());
    ASSERT_FALSE(good.empty());
    platform::SetDecodeStallLimitForTesting(kLimit);
    platform::HangDecodesForTesting(hung);
  }
  void TearDown() override {
    platform::HangDecodesForTesting({});
    EXPECT_TRUE(testsupport::WaitFor([] { return platform::StuckDecodeThreads() == 0; }, 30s, 10ms));
    platform::ReleaseIdleMovieFrames();
    platform::SetDecodeStallLimitForTesting(0ms);
  }

  // The good clip's frames still read, and are decoded ahead.
  void ExpectTheGoodClipReadsOn() {
    MoviePtr other = Movie::Open(good);
    ASSERT_NE(other, nullptr);
    for (int n : {0, 1, 2, 15, 3})
      EXPECT_EQ(testsupport::NumberedFrameShown(*other, n, kRedGood), n) << "sample " << n;
    const uint64_t decoded = platform::FramesDecoded();
    other->PrepareFrames(other->SampleTimes().at(20), 4);
    platform::FinishDecodingAhead();
    EXPECT_GT(platform::FramesDecoded(), decoded);
    EXPECT_EQ(testsupport::NumberedFrameShown(*other, 20, kRedGood), 20);
  }

  testsupport::TempDir dir;
  fs::path hung, good;
};

// How long `read` took, and its outcome.
template <typename Read>
auto Timed(Read read) {
  const auto start = Clock::now();
  auto outcome = read();
  return std::make_pair(outcome, Clock::now() - start);
}

TEST_F(MovieStall, AReadWhoseDecodeHangsGivesNothingAndTheMovieGivesNothingAtOnceFromThen) {
  MoviePtr movie = Movie::Open(hung);
  ASSERT_NE(movie, nullptr);
  const auto [first, waited] = Timed([&] { return Shows(*movie, 0); });
  EXPECT_FALSE(first);
  EXPECT_GE(waited, kLimit);
  EXPECT_LT(waited, kWaitedForTheHang);
  EXPECT_EQ(platform::StuckDecodeThreads(), 1);
  // None of the later reads waits for the limit again, nor leaves a thread behind.
  const auto [later, waitedLater] = Timed([&] {
    int shown = 0;
    for (int n : {0, 1, 5, 29, 2}) shown += Shows(*movie, n);
    return shown;
  });
  EXPECT_EQ(later, 0);
  EXPECT_LT(waitedLater, kLimit);
  EXPECT_EQ(platform::StuckDecodeThreads(), 1);
  ExpectTheGoodClipReadsOn();
  // The movie stays damaged once its decode comes back; the file opened again reads.
  platform::HangDecodesForTesting({});
  ASSERT_TRUE(testsupport::WaitFor([] { return platform::StuckDecodeThreads() == 0; }, 30s, 10ms));
  EXPECT_FALSE(Shows(*movie, 3));
  MoviePtr again = Movie::Open(hung);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Shows(*again, 3));
}

// A worker's decode hangs (decoding ahead, or a turn made ahead), holding the movie's decoder;
// then the movie is read.
struct WorkerHang {
  const char* name;
  std::function<void(Movie&)> prepare;
  std::function<bool(Movie&)> read;  // whether it gave a frame
};

void PrintTo(const WorkerHang& hang, std::ostream* out) { *out << hang.name; }

class MovieStallInWorker : public MovieStall, public ::testing::WithParamInterface<WorkerHang> {};

TEST_P(MovieStallInWorker, NeitherTheReaderNorTheWaitsForTheWorkersWaitForIt) {
  MoviePtr movie = Movie::Open(hung);
  ASSERT_NE(movie, nullptr);
  GetParam().prepare(*movie);
  ASSERT_TRUE(testsupport::WaitFor([] { return platform::DecodesHeldForTesting() == 1; }, 30s, 5ms));
  const auto [read, waited] = Timed([&] { return GetParam().read(*movie); });
  EXPECT_FALSE(read);
  EXPECT_LT(waited, kWaitedForTheHang);
  const auto [again, waitedAgain] = Timed([&] { return Shows(*movie, 4); });
  EXPECT_FALSE(again);
  EXPECT_LT(waitedAgain, kLimit);
  // The worker left in the decode is waited for by neither.
  platform::FinishDecodingAhead();
  platform::ReleaseIdleMovieFrames();
  EXPECT_EQ(platform::StuckDecodeThreads(), 1);
  ExpectTheGoodClipReadsOn();
}

int32_t TimeOf(Movie& movie, int n) { return movie.SampleTimes().at(std::size_t(n)); }

INSTANTIATE_TEST_SUITE_P(
    Hangs, MovieStallInWorker,
    ::testing::Values(
        WorkerHang{"DecodingAhead", [](Movie& movie) { movie.PrepareFrames(TimeOf(movie, 10), 4); },
                   [](Movie& movie) { return Shows(movie, 10); }},
        WorkerHang{"MakingATurn", [](Movie& movie) { movie.PrepareScaledFrames(TimeOf(movie, 10), 4, 32, 24); },
                   [](Movie& movie) { return movie.TakeScaledFrame(TimeOf(movie, 10), 32, 24) != nullptr; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovieStall, EveryWorkerLeftInAHungDecodeIsReplaced) {
  // One movie of the file for each worker: each job holds a worker of its own.
  std::vector<MoviePtr> movies;
  for (int i = 0; i < 4; ++i) {
    movies.push_back(Movie::Open(hung));
    ASSERT_NE(movies.back(), nullptr);
    movies.back()->PrepareFrames(TimeOf(*movies.back(), 5), 4);
  }
  ASSERT_TRUE(testsupport::WaitFor([] { return platform::DecodesHeldForTesting() == 4; }, 30s, 5ms));
  platform::FinishDecodingAhead();
  EXPECT_EQ(platform::StuckDecodeThreads(), 4);
  // Decoding ahead goes on, on new workers.
  ExpectTheGoodClipReadsOn();
  for (auto& movie : movies) EXPECT_FALSE(Shows(*movie, 5));
}

}  // namespace stall
}  // namespace
