// Movies read through the shared, bounded decoders: more movies than decoders, read in turn,
// give the right frames; each frame is decoded once; idle movies hold nothing.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/frame_budget.h"
#include "platform/media/movie.h"
#include "platform/media/picture_qt.h"
#include "platform/media/picture_frame.h"
#include "tests/support/support.h"

namespace {

using platform::Movie;
using platform::MoviePtr;

constexpr int kFrames = 40;

int RedOf(int clip) { return 20 + clip * 28; }

// H.264 with B-frames and a keyframe every 12 frames: reading back needs seeks and reordering.
// With `unreferencedB`, two of every three pictures are B-frames no other picture refers to
// (lossless coding would make them P-frames).
MoviePtr MakeMovie(const testsupport::TempDir& dir, int clip, int frames = kFrames, bool unreferencedB = false) {
  auto file = dir / ("clip" + std::to_string(clip) + ".mp4");
  std::vector<std::string> codec{"-c:v", "libx264", "-g", "12", "-bf", "2", "-pix_fmt", "yuv444p", "-qp", "0"};
  if (unreferencedB) {
    codec.back() = "2";
    codec.insert(codec.end(), {"-x264-params", "b-adapt=0:b-pyramid=none"});
  }
  if (!testsupport::MakeNumberedClip(file, 64, 48, 25, frames, RedOf(clip), codec)) return nullptr;
  return Movie::Open(file);
}

// 60 frames with keyframes at 0, 12, 24, 36, 48, whatever the content; B-frames put decode times
// before presentation times.
bool MakeClipKeyedEvery12(const std::filesystem::path& file, int clip) {
  return testsupport::MakeNumberedClip(file, 64, 48, 25, 60, RedOf(clip),
                                       {"-c:v", "libx264", "-pix_fmt", "yuv444p", "-qp", "2", "-bf", "2", "-x264-params",
                                        "keyint=12:min-keyint=12:scenecut=0:b-adapt=0"});
}

// The frame number the movie shows for sample `n`, -1 when it shows another clip.
int FrameShown(Movie& movie, int clip, int n) { return testsupport::NumberedFrameShown(movie, n, RedOf(clip)); }

// Waits (up to a long bound) until the cache holds `frames` frames: the background decoding
// asked for is done. Returns what it holds then.
std::size_t WaitUntilKept(std::size_t frames) {
  testsupport::WaitFor([frames] { return platform::KeptMovieFrames() >= frames; }, std::chrono::seconds(20),
                       std::chrono::milliseconds(2));
  return platform::KeptMovieFrames();
}

TEST(MoviePool, MoreMoviesThanDecodersReadInTurnGiveTheirOwnFrames) {
  testsupport::TempDir dir;
  std::vector<MoviePtr> movies;
  for (int clip = 0; clip < 8; ++clip) {
    movies.push_back(MakeMovie(dir, clip));
    ASSERT_TRUE(movies.back());
  }
  EXPECT_EQ(platform::OpenMovieDecoders(), 0) << "opening reads the index and closes the file";
  // Forward runs, jumps back and ahead, every movie in turn: each read may find its decoder
  // given back to another movie.
  const std::vector<int> walk{0, 1, 2, 3, 30, 31, 5, 6, 39, 12, 13, 11, 24, 25, 26, 2, 20};
  for (std::size_t step = 0; step < walk.size(); ++step) {
    for (int clip = 0; clip < int(movies.size()); ++clip) {
      const int n = (walk[step] + clip * 5) % kFrames;
      SCOPED_TRACE("clip " + std::to_string(clip) + " sample " + std::to_string(n));
      EXPECT_EQ(FrameShown(*movies[std::size_t(clip)], clip, n), n);
    }
    EXPECT_LE(platform::OpenMovieDecoders(), 6);
  }
  platform::ReleaseIdleMovieFrames();
  EXPECT_EQ(platform::OpenMovieDecoders(), 0);
  EXPECT_EQ(platform::KeptMovieFrames(), 0u);
  // Given back, a movie opens again where it is asked.
  EXPECT_EQ(FrameShown(*movies[3], 3, 17), 17);
}

// Each clip has a world, but only the last few drawn keep their decoder's frame; the others
// give it back and make the same picture again when read before their next frame.
TEST(MoviePool, WorldsNotDrawnLatelyGiveTheirFramesBackAndStillShowThem) {
  testsupport::TempDir dir;
  constexpr int kClips = 8;  // more than the worlds that keep their frames
  std::vector<MoviePtr> movies;
  std::vector<std::unique_ptr<platform::GWorldMBS>> worlds;
  for (int clip = 0; clip < kClips; ++clip) {
    movies.push_back(MakeMovie(dir, clip));
    ASSERT_TRUE(movies.back());
    worlds.push_back(std::make_unique<platform::GWorldMBS>());
    ASSERT_TRUE(worlds.back()->NewGWorld(64, 48, 32));
    movies.back()->ShowMovieGWorldMBS(worlds.back()->Handle());
  }
  auto shownInWorld = [&](int clip) {
    auto picture = worlds[std::size_t(clip)]->CopyPicture();
    if (!picture) return -2;
    uint32_t rgb = picture->Pixel(32, 24);
    return testsupport::FrameNumberFromColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), RedOf(clip));
  };
  for (int clip = 0; clip < kClips; ++clip) {
    movies[std::size_t(clip)]->SetTimeMBS(movies[std::size_t(clip)]->SampleTimes().at(std::size_t(7 + clip)));
    platform::QuickTimePollMBS();
  }
  int holding = 0;
  for (const auto& world : worlds) holding += world->Surface()->Data().frame != nullptr;
  EXPECT_LE(holding, 6);
  platform::ReleaseIdleMovieFrames();
  for (int clip = 0; clip < kClips; ++clip) {
    SCOPED_TRACE("clip " + std::to_string(clip));
    EXPECT_EQ(shownInWorld(clip), 7 + clip);
  }
}

// A render prepares the first frames of a clip's next turn while another clip plays: the turn
// then starts without a seek of its own and shows the same frames.
TEST(MoviePool, APreparedTurnStartsFromFramesDecodedBeforeIt) {
  testsupport::TempDir dir;
  auto movie = MakeMovie(dir, 1, 60);
  ASSERT_TRUE(movie);
  platform::ReleaseIdleMovieFrames();
  const std::vector<int32_t>& times = movie->SampleTimes();
  movie->PrepareFrames(times.at(29), 3);
  ASSERT_EQ(WaitUntilKept(3), 3u) << "the three frames asked for, no more";
  const uint64_t before = platform::FramesDecoded();
  for (int n = 29; n <= 31; ++n) EXPECT_EQ(FrameShown(*movie, 1, n), n);
  // Frame 32 goes on from the prepared decoder: no seek back to the keyframe at 24.
  EXPECT_EQ(FrameShown(*movie, 1, 32), 32);
  // Let the decoding ahead of the reads finish (to 36, four after the last read) rather than cut
  // it off at a point that hangs on the threads' timing: then the count is the same every run.
  ASSERT_EQ(WaitUntilKept(8), 8u) << "29 to 36";
  EXPECT_LE(int(platform::FramesDecoded() - before), 5) << "32 to 36; from the keyframe at 24, 13";
}

// `count` movies of 60 frames, with nothing kept from earlier reads; none when one fails.
std::vector<MoviePtr> MakeMoviesNothingKept(const testsupport::TempDir& dir, int count) {
  std::vector<MoviePtr> movies;
  for (int clip = 0; clip < count; ++clip) {
    movies.push_back(MakeMovie(dir, clip, 60));
    if (!movies.back()) return {};
  }
  platform::ReleaseIdleMovieFrames();
  return movies;
}

// A full pool makes the place for another decoder of a movie in play out of a waiting movie's,
// never out of the other movie in play's (used before the waiting ones were prepared): that one
// reads on without going back to its keyframe.
TEST(MoviePool, ANewDecoderNeverClosesTheOtherMovieInPlay) {
  testsupport::TempDir dir;
  const std::vector<MoviePtr> movies = MakeMoviesNothingKept(dir, 5);
  ASSERT_EQ(movies.size(), 5u);
  Movie& first = *movies[0];
  Movie& second = *movies[1];
  for (int n = 0; n < 2; ++n) {  // a crossfade
    EXPECT_EQ(FrameShown(first, 0, n), n);
    EXPECT_EQ(FrameShown(second, 1, n), n);
  }
  EXPECT_EQ(FrameShown(second, 1, 40), 40);
  platform::FinishDecodingAhead();
  for (int clip = 2; clip < 5; ++clip) movies[std::size_t(clip)]->PrepareFrames(movies[std::size_t(clip)]->SampleTimes().at(0), 1);
  platform::FinishDecodingAhead();
  ASSERT_EQ(platform::OpenMovieDecoders(), 5) << "the pool is full";
  // The second movie reads a place behind its decoder: it opens another.
  EXPECT_EQ(FrameShown(second, 1, 10), 10);
  platform::FinishDecodingAhead();
  const uint64_t before = platform::FramesDecoded();
  EXPECT_EQ(FrameShown(first, 0, 8), 8);
  platform::FinishDecodingAhead();
  EXPECT_LE(int(platform::FramesDecoded() - before), 8) << "from where its decoder stood, 7; from the keyframe, 13";
}

// A movie new to a full cache takes the place of a waiting movie's frames, never those of the
// two movies in play: each goes on from the frames it decoded ahead, not from its keyframe.
TEST(MoviePool, AFullCacheKeepsTheFramesOfBothMoviesInPlay) {
  testsupport::TempDir dir;
  const std::vector<MoviePtr> movies = MakeMoviesNothingKept(dir, 6);
  ASSERT_EQ(movies.size(), 6u);
  for (int n = 0; n < 6; ++n) {  // a crossfade
    EXPECT_EQ(FrameShown(*movies[0], 0, n), n);
    EXPECT_EQ(FrameShown(*movies[1], 1, n), n);
  }
  platform::FinishDecodingAhead();
  for (int clip = 2; clip < 6; ++clip) {
    movies[std::size_t(clip)]->PrepareFrames(movies[std::size_t(clip)]->SampleTimes().at(0), 1);
    platform::FinishDecodingAhead();
  }
  const uint64_t before = platform::FramesDecoded();
  EXPECT_EQ(FrameShown(*movies[0], 0, 6), 6);
  EXPECT_EQ(FrameShown(*movies[1], 1, 6), 6);
  platform::FinishDecodingAhead();
  EXPECT_LE(int(platform::FramesDecoded() - before), 4) << "a movie in play decoding again from its keyframe: 11 or more";
}

// The planes of the frame a picture shows, row by row without padding; empty without one.
std::vector<uint8_t> PlanesOf(const platform::Picture& picture) {
  const auto& shown = picture.Data().Frame();
  if (!shown) return {};
  const AVFrame& frame = *shown->frame;
  std::vector<uint8_t> bytes(std::size_t(av_image_get_buffer_size(AVPixelFormat(frame.format), frame.width, frame.height, 1)));
  av_image_copy_to_buffer(bytes.data(), int(bytes.size()), frame.data, frame.linesize, AVPixelFormat(frame.format),
                          frame.width, frame.height, 1);
  return bytes;
}

// A clip waiting for its turn has the turn decoded and scaled down in the background, on to the
// next keyframe, where its decoder goes back: each frame is the one a render scales itself,
// decoded once and taken once; a frame not made is read as usual.
TEST(MoviePool, ATurnScaledAheadGivesTheFramesTheRenderScales) {
  testsupport::TempDir dir;
  const auto file = dir / "clip.mp4";
  ASSERT_TRUE(MakeClipKeyedEvery12(file, 2));
  auto movie = Movie::Open(file);
  ASSERT_TRUE(movie);
  platform::ReleaseIdleMovieFrames();
  const std::vector<int32_t>& times = movie->SampleTimes();
  const uint64_t before = platform::FramesDecoded();
  movie->PrepareScaledFrames(times.at(29), 6, 32, 24);  // 29 to 34, and on to 35
  platform::FinishDecodingAhead();
  const auto decoded = int(platform::FramesDecoded() - before);
  EXPECT_GE(decoded, 7) << "29 to 35";
  EXPECT_LE(decoded, 12) << "from the keyframe at 24 to 35, once";
  EXPECT_EQ(platform::OpenMovieDecoders(), 0) << "the next turn's decoder starts at the keyframe at 36";
  const std::vector<int> taken{29, 30, 32, 33, 35};
  std::vector<platform::PicturePtr> made;
  for (int n : taken) made.push_back(movie->TakeScaledFrame(times.at(std::size_t(n)), 32, 24));
  EXPECT_FALSE(movie->TakeScaledFrame(times.at(31), 32, 24)) << "passed over by the read of 32";
  EXPECT_FALSE(movie->TakeScaledFrame(times.at(36), 32, 24)) << "not made";
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE("sample " + std::to_string(taken[i]));
    ASSERT_TRUE(made[i]);
    EXPECT_EQ(made[i]->Width(), 32);
    EXPECT_EQ(made[i]->Height(), 24);
    auto scaled = platform::NewPicture(32, 24, 32);
    platform::ScaleInto(*scaled, *movie->MoviePictureFramesMBS(times.at(std::size_t(taken[i]))));
    const auto expected = PlanesOf(*scaled);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(PlanesOf(*made[i]), expected);
  }
}

// A making that fails in the background (memory ran out) ends there: the turn's frames are read
// in turn, and the program goes on.
TEST(MoviePool, ATurnWhoseMakingFailsIsReadInTurn) {
  testsupport::TempDir dir;
  auto movie = MakeMovie(dir, 0, 40);
  ASSERT_TRUE(movie);
  platform::ReleaseIdleMovieFrames();
  const std::vector<int32_t>& times = movie->SampleTimes();
  platform::FailMakingPicturesForTesting(true);
  movie->PrepareScaledFrames(times.at(2), 6, 32, 24);
  platform::FinishDecodingAhead();
  platform::FailMakingPicturesForTesting(false);
  EXPECT_FALSE(movie->TakeScaledFrame(times.at(2), 32, 24));
  for (int n = 2; n < 8; ++n) EXPECT_EQ(FrameShown(*movie, 0, n), n) << "sample " << n;
  platform::ReleaseIdleMovieFrames();
  EXPECT_EQ(platform::MadeFrameBytes(), 0u);
}

// Turns made ahead of many clips stay within one bound: the clip used least recently gives its
// pictures back first, and a clip's own turn is never pushed out by them.
// Made pictures count in the one budget with the decoders' frames: a making that does not fit
// takes the room of the least recently used other movie.
TEST(MoviePool, TurnsMadeAheadOfManyClipsStayWithinTheOneBudget) {
  testsupport::TempDir dir;
  auto first = MakeMovie(dir, 0, 40);
  auto second = MakeMovie(dir, 1, 40);
  ASSERT_TRUE(first && second);
  platform::ReleaseIdleMovieFrames();
  platform::SetFrameBudgetForTesting(std::size_t(256) << 20);
  // 2400 x 1800 at 4:4:4, 13 MB a picture: 12 of them fit 256 MB, two turns of 12 do not.
  constexpr int kWidth = 2400, kHeight = 1800;
  first->PrepareScaledFrames(first->SampleTimes().at(2), 12, kWidth, kHeight);
  platform::FinishDecodingAhead();
  second->PrepareScaledFrames(second->SampleTimes().at(2), 12, kWidth, kHeight);
  platform::FinishDecodingAhead();
  EXPECT_LE(platform::MadeFrameBytes(), std::size_t(256) << 20);
  EXPECT_FALSE(first->TakeScaledFrame(first->SampleTimes().at(2), kWidth, kHeight)) << "given back first";
  EXPECT_TRUE(second->TakeScaledFrame(second->SampleTimes().at(13), kWidth, kHeight));
  platform::SetFrameBudgetForTesting(0);
  platform::ReleaseIdleMovieFrames();
  EXPECT_EQ(platform::MadeFrameBytes(), 0u);
}

struct OnceCase {
  std::string name;
  std::vector<std::pair<int, int>> runs;  // samples first..last read in turn, in this order
  int leastDecodes, mostDecodes;  // the work decoding ahead may or may not have done
};

void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

class MoviePoolOnce : public ::testing::TestWithParam<OnceCase> {};

TEST_P(MoviePoolOnce, DecodesEachSampleOnce) {
  const auto& c = GetParam();
  testsupport::TempDir dir;
  auto movie = MakeMovie(dir, 1, 60);
  ASSERT_TRUE(movie);
  platform::ReleaseIdleMovieFrames();
  const uint64_t before = platform::FramesDecoded();
  for (auto [first, last] : c.runs) {
    for (int n = first; n <= last; ++n) {
      SCOPED_TRACE("sample " + std::to_string(n));
      EXPECT_EQ(FrameShown(*movie, 1, n), n);
    }
  }
  movie.reset();  // ends the decoding ahead
  const auto decoded = int(platform::FramesDecoded() - before);
  EXPECT_GE(decoded, c.leastDecodes);
  EXPECT_LE(decoded, c.mostDecodes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MoviePoolOnce,
    ::testing::Values(
        OnceCase{"Straight", {{0, 59}}, 60, 60},
        // A crossfade's outgoing frames are the first of that clip's next turn.
        OnceCase{"FadeFramesReadAgain", {{0, 29}, {24, 59}}, 60, 60},
        // A clip crossfading into itself: two places read in turn, each with a decoder going
        // forward (0-3, and 24-33 from the keyframe), not one decoder seeking at every read.
        OnceCase{"TwoPlacesInTurn", {{0, 0}, {30, 30}, {1, 1}, {31, 31}, {2, 2}, {32, 32}, {3, 3}, {33, 33}}, 14, 30}),
    [](const auto& info) { return info.param.name; });

// Jumps to the end of a group of pictures (keyframes at 12, 24, 36): on the way from its
// keyframe the B-frames no picture refers to are passed over undecoded. Each read's decoding
// ahead is let finish before the next jump, so the count does not hang on the threads' timing.
TEST(MoviePool, JumpsPassOverPicturesNoOtherRefersTo) {
  testsupport::TempDir dir;
  auto movie = MakeMovie(dir, 1, 60, true);
  ASSERT_TRUE(movie);
  platform::ReleaseIdleMovieFrames();
  const uint64_t before = platform::FramesDecoded();
  std::size_t kept = 0;
  for (int n : {23, 35, 47}) {
    SCOPED_TRACE("sample " + std::to_string(n));
    EXPECT_EQ(FrameShown(*movie, 1, n), n);
    kept += 5;  // the sample read and the four decoded ahead of it
    ASSERT_EQ(WaitUntilKept(kept), kept);
  }
  const auto decoded = int(platform::FramesDecoded() - before);
  // Decoding every picture on the way takes 52; passing them over, about 30.
  EXPECT_LE(decoded, 40);
}

// A read far into a movie decodes from the keyframe before the sample, whatever the container:
// some demuxers look a seek's time up among presentation times, others among decode times, and
// the wrong one lands a whole group of pictures early (or late).
class MoviePoolSeek : public ::testing::TestWithParam<std::string> {};

TEST_P(MoviePoolSeek, StartsFromTheKeyframeBeforeTheSampleRead) {
  testsupport::TempDir dir;
  const auto file = dir / ("clip." + GetParam());
  ASSERT_TRUE(MakeClipKeyedEvery12(file, 1));
  auto movie = Movie::Open(file);
  ASSERT_TRUE(movie);
  platform::ReleaseIdleMovieFrames();
  const uint64_t before = platform::FramesDecoded();
  EXPECT_EQ(FrameShown(*movie, 1, 40), 40);
  ASSERT_EQ(WaitUntilKept(5), 5u);  // sample 40 and the four decoded ahead of it
  const auto decoded = int(platform::FramesDecoded() - before);
  // From the keyframe at 36, 8 here; from the one at 24, 16.
  EXPECT_LE(decoded, 12);
}

INSTANTIATE_TEST_SUITE_P(Containers, MoviePoolSeek, ::testing::Values("mp4", "mov", "mkv", "ts"));

}  // namespace
