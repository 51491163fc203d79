// A movie opens only when its frames decode: the open check measures a frame as FFmpeg's
// decoders do (the width rounded up to 64), so a frame just under the 8192 x 8192 bound by its
// own width but over it by the rounded one does not open, rather than opening with black frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/media/frame_bound.h"
#include "platform/media/movie.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kColour = 0x3070C0;

// One frame of one flat colour, cheap to encode and decode even at 8K.
bool MakeFlatH264(const fs::path& file, int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  return testsupport::Ffmpeg({"-f", "lavfi", "-i", "color=c=0x3070C0:r=25:s=" + size + ",format=yuv420p",
                              "-frames:v", "1", "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency",
                              file.string()});
}

bool NearColour(uint32_t actual, uint32_t expected) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((actual >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 6) return false;
  return true;
}

struct BoundCase {
  int width, height;
  bool opens;
};

TEST(MovieFrameBound, AMovieOpensExactlyWhenItsFramesDecode) {
  testsupport::TempDir dir;
  const BoundCase cases[] = {
      {8100, 8256, true},   // counted 8128 wide: 67,104,768 pixels, just under 8192 x 8192
      {8100, 8284, false},  // 67,100,400 by its own width, but counted 8128 wide: 67,332,352
  };
  for (const BoundCase& c : cases) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".mp4";
    SCOPED_TRACE(name);
    ASSERT_TRUE(MakeFlatH264(dir / name, c.width, c.height));
    auto movie = platform::Movie::Open(dir / name);
    EXPECT_EQ(bool(movie), c.opens);
    if (!movie) continue;  // what opens, past the bound or not, must show its frames
    EXPECT_EQ(movie->SampleTimes().size(), 1u);
    for (int32_t time : movie->SampleTimes()) {
      SCOPED_TRACE(time);
      auto picture = movie->MoviePictureFramesMBS(time);
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->Width(), c.width);
      for (int x : {0, c.width / 2, c.width - 1})
        EXPECT_TRUE(NearColour(picture->Pixel(x, c.height - 1), kColour)) << std::hex << picture->Pixel(x, c.height - 1);
    }
    movie.reset();
    platform::ReleaseIdleMovieFrames();
  }
}

// The same rule on a small bound: the output check and the open check agree on every size
// around it, and each size that passes opens and decodes.
TEST(MovieFrameBound, TheOutputCheckAndTheOpenCheckAgree) {
  testsupport::TempDir dir;
  const platform::LargestFrameBytesOverride bound(std::size_t(128) * 128 * 4);
  EXPECT_EQ(platform::LargestOutputPixels(), 128 * 128);
  EXPECT_EQ(platform::LargestOutputSide(), 128);
  const BoundCase cases[] = {{128, 128, true}, {130, 128, false}, {128, 130, false}, {64, 256, true},
                             {66, 256, false}, {100, 128, true},  {100, 160, false}};
  for (const BoundCase& c : cases) {
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".mp4";
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::OutputFrameFits(c.width, c.height), c.opens);
    ASSERT_TRUE(MakeFlatH264(dir / name, c.width, c.height));
    auto movie = platform::Movie::Open(dir / name);
    ASSERT_EQ(bool(movie), c.opens);
    if (!movie) continue;
    auto picture = movie->MoviePictureFramesMBS(movie->SampleTimes().back());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(NearColour(picture->Pixel(c.width - 1, c.height - 1), kColour));
  }
  platform::ReleaseIdleMovieFrames();
}

}  // namespace
