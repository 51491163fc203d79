// What the movies keep comes out of one budget: when it no longer fits, the least recently read
// movie gives back its frames and decoders, and the two in play (a crossfade's clips) keep theirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/frame_budget.h"
#include "platform/media/movie.h"
#include "tests/support/support.h"

namespace {

using platform::Movie;
using platform::MoviePtr;

int RedOf(int clip) { return 30 + clip * 40; }

MoviePtr MakeMovie(const testsupport::TempDir& dir, int clip) {
  auto file = dir / ("clip" + std::to_string(clip) + ".mp4");
  if (!testsupport::MakeNumberedClip(file, 640, 480, 25, 30, RedOf(clip),
                                     {"-c:v", "libx264", "-g", "12", "-bf", "0", "-pix_fmt", "yuv420p", "-qp", "0"}))
    return nullptr;
  return Movie::Open(file);
}

int FrameShown(Movie& movie, int clip, int n) { return testsupport::NumberedFrameShown(movie, n, RedOf(clip)); }

// The first movie plays alone, then the second, then the second crossfades into the third: what
// each played alone is done with, what the crossfade read (the second's fade frames, the first
// of its next turn) is kept. With room cut to three quarters, the reads of the two in play still
// find their frames, and the least recently read movie has given its frames back.
TEST(MovieFrameBudget, WhatDoesNotFitIsGivenBackLeastRecentlyReadFirstNeverTheTwoInPlay) {
  testsupport::TempDir dir;
  std::vector<MoviePtr> movies;
  for (int clip = 0; clip < 3; ++clip) {
    movies.push_back(MakeMovie(dir, clip));
    ASSERT_TRUE(movies.back());
  }
  platform::ReleaseIdleMovieFrames();
  for (int clip = 0; clip < 2; ++clip) {
    for (int n = 0; n < 8; ++n) ASSERT_EQ(FrameShown(*movies[clip], clip, n), n);
    platform::FinishDecodingAhead();
  }
  for (int n = 0; n < 8; ++n) {
    ASSERT_EQ(FrameShown(*movies[2], 2, n), n);
    ASSERT_EQ(FrameShown(*movies[1], 1, 8 + n), 8 + n);
  }
  platform::FinishDecodingAhead();

  platform::SetFrameBudgetForTesting(platform::HeldMovieFrameBytes() * 3 / 4);
  EXPECT_EQ(FrameShown(*movies[2], 2, 8), 8);
  platform::FinishDecodingAhead();
  EXPECT_LE(platform::HeldMovieFrameBytes(), platform::MovieFrameBudget());

  const uint64_t before = platform::FramesDecoded();
  for (int n = 8; n < 16; ++n) EXPECT_EQ(FrameShown(*movies[1], 1, n), n);
  platform::FinishDecodingAhead();
  EXPECT_EQ(platform::FramesDecoded() - before, 0u) << "the fade frames of the two in play are kept";
  EXPECT_EQ(FrameShown(*movies[0], 0, 7), 7);
  EXPECT_GT(platform::FramesDecoded() - before, 0u) << "the least recently read gave its frames back";

  platform::SetFrameBudgetForTesting(0);
  movies.clear();
  platform::ReleaseIdleMovieFrames();
}

// The budget follows the output being written: a larger output's fade frames kept at its size take
// more room, its encoder leaves less, within fixed bounds, whatever size is asked.
TEST(FrameBudgetForOutput, FollowsTheOutputWithinItsBounds) {
  constexpr std::size_t kLeast = std::size_t(192) << 20;
  const std::size_t base = platform::MostFrameBudget();
  platform::SetFrameBudgetForOutput(0, 0);
  EXPECT_EQ(platform::FrameBudget(), base) << "no output";
  platform::SetFrameBudgetForOutput(1280, 720);
  const std::size_t hd = platform::FrameBudget();
  EXPECT_GT(hd, base);
  EXPECT_LT(hd, base + (std::size_t(64) << 20)) << "giant frames in play would hold more beside it";
  platform::SetFrameBudgetForOutput(3840, 2160);
  const std::size_t fourK = platform::FrameBudget();
  // Four 10-bit 4K clips' decoders with their references, and their fade frames, fit.
  EXPECT_GE(fourK, std::size_t(1024) << 20);
  EXPECT_LE(fourK, std::size_t(1152) << 20) << "a third of what the best graph holds, with the encoder";
  platform::SetFrameBudgetForOutput(8192, 8192);
  EXPECT_GE(platform::FrameBudget(), kLeast);
  EXPECT_LE(platform::FrameBudget(), fourK);
  platform::SetFrameBudgetForOutput(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
  EXPECT_EQ(platform::FrameBudget(), kLeast) << "no overflow";
  platform::SetFrameBudgetForOutput(-5, 100);
  EXPECT_EQ(platform::FrameBudget(), base);
  platform::SetFrameBudgetForOutput(0, 0);
}

}  // namespace
