// What the layer keeps of a movie is bounded in bytes: a movie whose frame is larger than an
// 8192 x 8192 picture of 32-bit pixels does not open, whatever its file's size, and the frames
// kept come out of one budget, so a movie of large frames keeps fewer of them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/media/frame_budget.h"
#include "platform/media/movie.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Ffmpeg;

bool MakeH264(const fs::path& file, const std::string& size, int frames) {
  return Ffmpeg({"-f", "lavfi", "-i", "color=c=gray:r=25:s=" + size, "-frames:v", std::to_string(frames), "-c:v",
                 "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", file.string()});
}

bool MakeDeepPng(const fs::path& file, const std::string& size) {
  return Ffmpeg({"-f", "lavfi", "-i", "color=c=gray:r=25:s=" + size, "-frames:v", "1", "-pix_fmt", "rgba64be",
                 "-c:v", "png", file.string()});
}

// One movie a test, so that ctest makes and opens the large ones side by side.
struct BoundCase {
  const char* name;
  bool (*make)(const fs::path& file);
  bool opens;
};

class MovieFrameBytesBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(MovieFrameBytesBound, AMovieOpensOnlyWhenItsFrameFitsTheBound) {
  const BoundCase& c = GetParam();
  testsupport::TempDir dir;
  const fs::path file = dir / c.name;
  ASSERT_TRUE(c.make(file)) << "the ffmpeg CLI could not make the movie";
  auto movie = platform::Movie::Open(file);
  EXPECT_EQ(bool(movie), c.opens);
  if (movie) {
    auto picture = movie->MoviePictureFramesMBS(0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), movie->BaseMovieWidth());
  }
  movie.reset();
  platform::ReleaseIdleMovieFrames();
}

INSTANTIATE_TEST_SUITE_P(
    Movies, MovieFrameBytesBound,
    ::testing::Values(
        BoundCase{"8192x8192.mp4", [](const fs::path& f) { return MakeH264(f, "8192x8192", 1); }, true},
        BoundCase{"8208x8192.mp4", [](const fs::path& f) { return MakeH264(f, "8208x8192", 1); }, false},
        // 64-bit pixels: 200 MB fits, 288 MB does not.
        BoundCase{"5000x5000.mov", [](const fs::path& f) { return MakeDeepPng(f, "5000x5000"); }, true},
        BoundCase{"6000x6000.mov", [](const fs::path& f) { return MakeDeepPng(f, "6000x6000"); }, false},
        // A GIF's frames are as large as the screen its header claims.
        BoundCase{"1000x1000.gif",
                  [](const fs::path& f) { return testsupport::MakeGifClaimingScreen(f, 1000, 1000); }, true},
        BoundCase{"11000x11000.gif",
                  [](const fs::path& f) { return testsupport::MakeGifClaimingScreen(f, 11000, 11000); }, false}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

struct KeptCase {
  const char* size;
  std::size_t frameBytes;  // 4:2:0
  std::size_t budget;      // 0: the program's own
  std::size_t mostKept;
};

// Twelve frames read one after the other: small frames are all kept; large ones, with room for
// eight, only as many as the one budget leaves beside what the decoder holds, however many are
// decoded ahead, and never fewer than the frame just read.
TEST(MovieFrameBytes, AMovieKeepsItsFramesWithinTheOneBudget) {
  testsupport::TempDir dir;
  constexpr int kFrames = 12;
  const std::size_t large = std::size_t(4096) * 4096 * 3 / 2;
  const KeptCase cases[] = {
      {"64x48", 64 * 48 * 3 / 2, 0, kFrames},
      {"4096x4096", large, 8 * large, 7},
  };
  for (const KeptCase& c : cases) {
    SCOPED_TRACE(c.size);
    const fs::path file = dir / (std::string(c.size) + ".mp4");
    ASSERT_TRUE(MakeH264(file, c.size, kFrames));
    platform::SetFrameBudgetForTesting(c.budget);
    auto movie = platform::Movie::Open(file);
    ASSERT_TRUE(movie);
    platform::ReleaseIdleMovieFrames();
    for (int32_t time : movie->SampleTimes()) {
      ASSERT_TRUE(movie->MoviePictureFramesMBS(time));
      // Padded buffers, and the frame the decoder has in flight, may pass the room by a frame.
      EXPECT_LE(platform::HeldMovieFrameBytes(), platform::MovieFrameBudget() + 2 * c.frameBytes);
    }
    EXPECT_LE(platform::KeptMovieFrames(), c.mostKept);
    EXPECT_GE(platform::KeptMovieFrames(), 1u);
    EXPECT_GE(platform::KeptMovieFrameBytes(), platform::KeptMovieFrames() * c.frameBytes);
    movie.reset();
    platform::ReleaseIdleMovieFrames();
    platform::SetFrameBudgetForTesting(0);
  }
}

}  // namespace
