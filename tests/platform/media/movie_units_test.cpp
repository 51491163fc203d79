// Stream timestamps become movie units rounded to the nearest and stop at the end of the scale:
// a time past it, even one whose rescale overflows, is INT32_MAX and never wraps negative, so a
// damaged movie's index stays ascending.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/media/movie.h"
#include "platform/media/movie_units.h"
#include "tests/support/movie_mutants.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using platform::movieindex::TicksToUnits;

struct UnitsCase {
  const char* name;
  int64_t ticks;
  int32_t baseNum, baseDen, timeScale;
  int32_t units;
};

TEST(MovieUnits, TicksBecomeUnitsAndStopAtTheEndOfTheScale) {
  const UnitsCase cases[] = {
      {"zero", 0, 1, 12800, 2500, 0},
      {"one frame at 25 fps", 512, 1, 12800, 2500, 100},
      {"rounds down", 6, 1, 12800, 2500, 1},
      {"half rounds up", 256, 1, 12800, 25, 1},
      {"NTSC frame", 3, 1001, 30000, 2997, 300},
      {"the last unit", INT32_MAX, 1, 2500, 2500, INT32_MAX},
      {"one below it", INT32_MAX - 1, 1, 2500, 2500, INT32_MAX - 1},
      {"past the scale", int64_t(INT32_MAX) + 1, 1, 2500, 2500, INT32_MAX},
      {"far past the scale", int64_t(1) << 40, 1, 12800, 2500, INT32_MAX},
      {"largest ticks", INT64_MAX, 1, 12800, 2500, INT32_MAX},
      // A coarse base: the rescale itself overflows int64.
      {"overflows at 100 units a tick", INT64_MAX / 2, 1, 25, 2500, INT32_MAX},
      {"overflows at a second a tick", int64_t(1) << 62, 1, 1, 2500, INT32_MAX},
      {"overflows just past int64", INT64_MAX / 100 + 1, 1, 25, 2500, INT32_MAX},
      {"negative", -5, 1, 12800, 2500, 0},
      {"most negative", INT64_MIN, 1, 12800, 2500, 0},
  };
  for (const UnitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TicksToUnits(c.ticks, c.baseNum, c.baseDen, c.timeScale), c.units);
  }
}

// A fragmented movie in a time base of 1/25 (100 units a tick at 25 fps) whose last fragment
// claims to start at `start`.
bool MakeFragmentedWithLastStart(const fs::path& file, uint64_t start) {
  if (!testsupport::MakeNumberedClip(file, 64, 48, 25, 15, 90,
                                     {"-c:v", "libx264", "-preset", "ultrafast", "-g", "5", "-sc_threshold", "0", "-movflags",
                                      "frag_keyframe+empty_moov", "-video_track_timescale", "25"}))
    return false;
  std::string bytes = testsupport::ReadBytes(file);
  const auto boxes = testsupport::FindAll(bytes, "tfdt");
  if (boxes.empty() || boxes.back() + 16 > bytes.size()) return false;
  const std::size_t box = boxes.back();
  const int width = bytes[box + 4] == 1 ? 8 : 4;  // version 1 holds 64 bits
  for (int i = 0; i < width; ++i) bytes[box + 8 + std::size_t(i)] = char(start >> (8 * (width - 1 - i)));
  return testsupport::WriteBytes(file, bytes);
}

TEST(MovieUnits, ADamagedMoviesIndexStaysAscending) {
  testsupport::TempDir dir;
  const uint64_t starts[] = {uint64_t(INT64_MAX) / 2, uint64_t(INT64_MAX) / 100 + 1, uint64_t(1) << 62};
  for (uint64_t start : starts) {
    SCOPED_TRACE(start);
    const fs::path file = dir / ("damaged" + std::to_string(start) + ".mp4");
    ASSERT_TRUE(MakeFragmentedWithLastStart(file, start));
    auto movie = platform::Movie::Open(file);
    ASSERT_TRUE(movie);
    const auto& times = movie->SampleTimes();
    ASSERT_GE(times.size(), 11u);
    EXPECT_EQ(times.front(), 0);
    EXPECT_EQ(times[9], 900) << "the good fragments keep their times";
    EXPECT_EQ(times.back(), INT32_MAX) << "the damaged fragment stops at the end of the scale";
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    movie.reset();
    EXPECT_EQ(testsupport::ReadLikeTheRenderer(file, 20).fault, "");
  }
  platform::ReleaseIdleMovieFrames();
}

}  // namespace
