// A picture still holding its movie frame, drawn at its own size into a smaller picture, converts
// only the part that lands there, and that part is pixel for pixel the whole conversion's, at
// odd offsets and sizes, for every chroma layout and depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/media/movie.h"
#include "platform/media/picture.h"
#include "tests/support/support.h"

namespace {

using platform::PicturePtr;

struct SourceCase {
  std::string pixelFormat;
  int width, height;
  bool cropsColumns;  // else every row is converted whole (odd widths of subsampled chroma)
};

const std::vector<SourceCase>& Sources() {
  static const std::vector<SourceCase> sources = {
      {"yuv420p", 320, 180, true},      {"yuv420p", 161, 121, false},     {"yuv420p", 160, 121, true},
      {"yuv422p", 162, 90, true},       {"yuv444p", 161, 91, true},       {"yuv420p10le", 160, 90, true},
      {"yuv422p10le", 161, 90, false},  {"yuv444p12le", 99, 77, true},    {"gray", 101, 67, true},
      {"rgb24", 101, 67, true},
  };
  return sources;
}

// One clip per source case, with noise in every plane so that a chroma sample filtered against
// the wrong neighbour changes a pixel.
class PictureRegionTest : public ::testing::Test {
protected:
  static std::filesystem::path ClipOf(const SourceCase& source) {
    static testsupport::TempDir folder;
    static std::map<std::string, std::filesystem::path> made;
    std::ostringstream key;
    key << source.pixelFormat << "_" << source.width << "x" << source.height;
    auto found = made.find(key.str());
    if (found != made.end()) return found->second;
    std::ostringstream graph;
    graph << "nullsrc=s=" << source.width << "x" << source.height
          << ":r=25,format=yuv444p,geq=lum='40+120*X/W':cb='128+70*sin(2*PI*X/W)':cr='128-70*cos(2*PI*Y/H)'"
          << ",noise=alls=30:allf=t+u";
    const auto file = folder.Path() / (key.str() + ".mkv");
    const bool rgb = source.pixelFormat == "rgb24";
    EXPECT_TRUE(testsupport::Ffmpeg({"-f", "lavfi", "-i", graph.str(), "-frames:v", "2", "-pix_fmt",
                                     source.pixelFormat, "-c:v", rgb ? "png" : "ffv1", file.string()}));
    return made[key.str()] = file;
  }
};

struct Draw {
  int targetWidth, targetHeight;
  int x, y, width, height, sourceX, sourceY;
};

TEST_F(PictureRegionTest, DrawsTheWholeConversionsPixelsFromOnlyTheRegion) {
  const std::vector<Draw> draws = {
      {97, 61, 0, 0, 97, 61, 0, 0},     // the renderer's crossfade: the top-left at 0, 0
      {64, 48, 0, 0, 200, 200, 0, 0},   // cut off by the target
      {64, 48, 3, 5, 33, 21, 7, 9},     // odd offsets on both sides
      {64, 48, -5, -3, 40, 30, 1, 1},   // starting left of and above the target
      {64, 48, 2, 1, 50, 40, -3, -2},   // starting left of and above the source: black there
      {80, 60, 0, 0, 80, 60, 150, 40},  // running past the source's right edge on small sources
      {31, 17, 0, 0, 31, 17, 0, 0},
  };
  constexpr uint32_t kUntouched = 0x123456;
  for (const SourceCase& source : Sources()) {
    auto movie = platform::Movie::Open(ClipOf(source));
    ASSERT_TRUE(movie) << source.pixelFormat;
    platform::GWorldMBS world;
    ASSERT_TRUE(world.NewGWorld(movie->BaseMovieWidth(), movie->BaseMovieHeight(), 32));
    movie->ShowMovieGWorldMBS(world.Handle());
    movie->SetTimeMBS(0);
    platform::QuickTimePollMBS();
    const PicturePtr whole = world.CopyPicture();
    ASSERT_TRUE(whole);
    whole->Pixel(0, 0);  // converts it whole: the reference
    for (const Draw& d : draws) {
      SCOPED_TRACE(source.pixelFormat + " " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                   " draw at " + std::to_string(d.x) + "," + std::to_string(d.y) + " of " + std::to_string(d.width) +
                   "x" + std::to_string(d.height) + " from " + std::to_string(d.sourceX) + "," +
                   std::to_string(d.sourceY));
      const PicturePtr shown = world.CopyPicture();
      PicturePtr target = platform::NewPicture(d.targetWidth, d.targetHeight);
      target->Graphics()->SetForeColor(platform::ColorFromRgb(kUntouched));
      target->Graphics()->FillRect(0, 0, d.targetWidth, d.targetHeight);
      const uint64_t before = platform::PixelsConvertedFromFrames();
      target->Graphics()->DrawPicture(*shown, d.x, d.y, d.width, d.height, d.sourceX, d.sourceY, d.width, d.height);
      const uint64_t converted = platform::PixelsConvertedFromFrames() - before;

      int wrong = 0, firstX = -1, firstY = -1;
      int right = 0, bottom = 0;  // how far into the source the drawn part reaches
      for (int ty = 0; ty < d.targetHeight; ++ty) {
        for (int tx = 0; tx < d.targetWidth; ++tx) {
          const bool drawn = tx >= d.x && tx < d.x + d.width && ty >= d.y && ty < d.y + d.height;
          const int sx = d.sourceX + tx - d.x, sy = d.sourceY + ty - d.y;
          const bool inside = sx >= 0 && sy >= 0 && sx < source.width && sy < source.height;
          if (drawn && inside) right = std::max(right, sx + 1), bottom = std::max(bottom, sy + 1);
          const uint32_t expected = !drawn ? kUntouched : inside ? whole->Pixel(sx, sy) : 0;
          if (target->Pixel(tx, ty) != expected && wrong++ == 0) firstX = tx, firstY = ty;
        }
      }
      EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
      const uint64_t columns = source.cropsColumns ? std::min(source.width, right + 32) : source.width;
      const uint64_t rows = std::min(source.height, bottom + 32);
      EXPECT_LE(converted, columns * rows);
      if (right > 0) {
        EXPECT_GT(converted, 0u);
      }
      if (right > 0 && columns * rows < uint64_t(source.width) * source.height) {
        EXPECT_LT(converted, uint64_t(source.width) * source.height);
      }
    }
  }
}

// The region's buffer is kept: frame after frame drawn into the same picture give each its own
// pixels, and a picture drawn whole afterwards still converts whole.
TEST_F(PictureRegionTest, SuccessiveFramesIntoOneTargetEachShowTheirOwn) {
  const SourceCase source{"yuv420p", 320, 180, true};
  auto movie = platform::Movie::Open(ClipOf(source));
  ASSERT_TRUE(movie);
  platform::GWorldMBS world;
  ASSERT_TRUE(world.NewGWorld(movie->BaseMovieWidth(), movie->BaseMovieHeight(), 32));
  movie->ShowMovieGWorldMBS(world.Handle());
  PicturePtr target = platform::NewPicture(97, 61);
  for (int32_t time : {0, 100, 0}) {  // the clip's two frames, at 25 fps in 2500ths
    SCOPED_TRACE("time " + std::to_string(time));
    movie->SetTimeMBS(time);
    platform::QuickTimePollMBS();
    const PicturePtr shown = world.CopyPicture();
    const PicturePtr whole = world.CopyPicture();
    target->Graphics()->DrawPicture(*shown, 0, 0);
    int wrong = 0;
    for (int y = 0; y < 61; ++y)
      for (int x = 0; x < 97; ++x) wrong += target->Pixel(x, y) != whole->Pixel(x, y);
    EXPECT_EQ(wrong, 0);
    const uint64_t before = platform::PixelsConvertedFromFrames();
    EXPECT_EQ(shown->Pixel(319, 179), whole->Pixel(319, 179));
    EXPECT_EQ(platform::PixelsConvertedFromFrames() - before, uint64_t(320) * 180);
  }
}

}  // namespace
