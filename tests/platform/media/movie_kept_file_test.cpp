// A movie reads the file it was opened on for as long as it lives: deleting, renaming or
// replacing the file changes none of its frames, even when every decoder has been given back
// and a parked picture decodes its frame again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/media/movie.h"
#include "platform/core/open_files.h"
#include "platform/media/picture_frame.h"
#include "tests/support/support.h"

namespace {

using platform::Movie;
using platform::MoviePtr;

constexpr int kFrames = 30;
constexpr int kRed = 60, kOtherRed = 200;

bool MakeClip(const std::filesystem::path& file, int red) {
  // H.264 with B-frames in .mp4 (its index at the end): reads seek back and forth.
  return testsupport::MakeNumberedClip(file, 64, 48, 25, kFrames, red,
                                       {"-c:v", "libx264", "-g", "10", "-bf", "2", "-pix_fmt", "yuv444p", "-qp", "0"});
}

int NumberIn(uint32_t rgb) {
  return testsupport::FrameNumberFromColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), kRed);
}

int FrameShown(Movie& movie, int n) {
  auto picture = movie.MoviePictureFramesMBS(movie.SampleTimes().at(std::size_t(n)));
  return picture ? NumberIn(picture->Pixel(32, 24)) : -2;
}

struct Disturbance {
  std::string name;
  std::function<void(const std::filesystem::path& clip, const testsupport::TempDir& dir)> apply;
};

void PrintTo(const Disturbance& d, std::ostream* os) { *os << d.name; }

class MovieKeptFile : public ::testing::TestWithParam<Disturbance> {};

TEST_P(MovieKeptFile, ReadsTheFileItOpenedOn) {
  testsupport::TempDir dir;
  const auto clip = dir / "clip.mp4";
  ASSERT_TRUE(MakeClip(clip, kRed));
  MoviePtr movie = Movie::Open(clip);
  ASSERT_TRUE(movie);
  platform::GWorldMBS world;
  ASSERT_TRUE(world.NewGWorld(64, 48, 32));
  movie->ShowMovieGWorldMBS(world.Handle());
  movie->SetTimeMBS(movie->SampleTimes().at(17));
  platform::QuickTimePollMBS();
  world.Surface()->Data().Park();
  EXPECT_EQ(FrameShown(*movie, 3), 3);

  GetParam().apply(clip, dir);
  platform::ReleaseIdleMovieFrames();  // every decoder opens again from here on

  auto parked = world.CopyPicture();
  ASSERT_TRUE(parked);
  EXPECT_EQ(NumberIn(parked->Pixel(32, 24)), 17) << "the parked picture decodes its frame again";
  for (int n : {0, 1, 2, 29, 12, 13, 5, 28}) {
    SCOPED_TRACE("sample " + std::to_string(n));
    EXPECT_EQ(FrameShown(*movie, n), n);
    platform::ReleaseIdleMovieFrames();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MovieKeptFile,
    ::testing::Values(
        Disturbance{"deleted", [](const auto& clip, const auto&) { std::filesystem::remove(clip); }},
        Disturbance{"renamed", [](const auto& clip, const auto& dir) { std::filesystem::rename(clip, dir / "moved.mp4"); }},
        Disturbance{"replaced", [](const auto& clip, const auto& dir) {
                      ASSERT_TRUE(MakeClip(dir / "other.mp4", kOtherRed));
                      std::filesystem::rename(dir / "other.mp4", clip);
                    }},
        Disturbance{"written anew", [](const auto& clip, const auto&) {
                      // Another file made under the same name once the first is gone.
                      std::filesystem::remove(clip);
                      ASSERT_TRUE(MakeClip(clip, kOtherRed));
                    }}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// A world's picture can outlive its movie; the file goes with the movie all the same.
TEST(MovieKeptFileCount, OneDescriptorAMovieWhileItLives) {
  testsupport::TempDir dir;
  ASSERT_TRUE(MakeClip(dir / "clip.mp4", kRed));
  const int before = platform::KeptFileCount();
  MoviePtr first = Movie::Open(dir / "clip.mp4"), second = Movie::Open(dir / "clip.mp4");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(platform::KeptFileCount(), before + 2);
  platform::GWorldMBS world;
  ASSERT_TRUE(world.NewGWorld(64, 48, 32));
  first->ShowMovieGWorldMBS(world.Handle());
  first->SetTimeMBS(first->SampleTimes().at(4));
  platform::QuickTimePollMBS();
  first.reset();
  platform::ReleaseIdleMovieFrames();  // the decoding ahead ends
  EXPECT_EQ(platform::KeptFileCount(), before + 1) << "a movie's file closes when it goes";
  auto shown = world.CopyPicture();
  ASSERT_TRUE(shown);
  EXPECT_EQ(NumberIn(shown->Pixel(32, 24)), 4);
  EXPECT_EQ(FrameShown(*second, 5), 5);
  second.reset();
  platform::ReleaseIdleMovieFrames();
  EXPECT_EQ(platform::KeptFileCount(), before);
}

// A render's end lets go of the files while a clip's next turn may still be prepared in the
// background: that decoder closes the file when it is done, as the idle ones do at once.
TEST(MovieKeptFileCount, APreparationRunningWhenTheMovieLetsGoClosesTheFileAfterIt) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::MakeNumberedClip(dir / "long.mp4", 1280, 720, 25, 125, kRed,
                                            {"-c:v", "libx264", "-g", "125", "-pix_fmt", "yuv444p", "-qp", "0"}));
  platform::ReleaseIdleMovieFrames();
  const int before = platform::KeptFileCount();
  MoviePtr movie = Movie::Open(dir / "long.mp4");
  ASSERT_TRUE(movie);
  movie->PrepareFrames(movie->SampleTimes().at(120), 2);  // decodes from the keyframe at 0
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  platform::LetMoviesGoOfTheirFiles();
  testsupport::WaitFor([] { return platform::KeptMovieFrames() >= 2; }, std::chrono::seconds(30),
                       std::chrono::milliseconds(5));
  ASSERT_EQ(platform::KeptMovieFrames(), 2u);
  EXPECT_EQ(platform::KeptFileCount(), before) << "the movie lives on, its file is closed";
  EXPECT_EQ(FrameShown(*movie, 121), 121);
}

}  // namespace
