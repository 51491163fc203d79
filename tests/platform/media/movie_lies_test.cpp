// Movies whose files claim more than they hold, or hold more than their start announced.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <fstream>

#include "platform/media/movie.h"
#include "platform/media/movie_open.h"
#include "tests/support/movie_mutants.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using platform::Movie;
using testsupport::Ffmpeg;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

double FfprobeDuration(const fs::path& file) {
  auto output = testsupport::Run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                  "csv=p=0", file.string()})
                    .output;
  return std::atof(output.c_str());
}

TEST(MovieLies, StreamThatAppearsWhileTheIndexIsReadStillPlays) {
  testsupport::TempDir dir;
  const fs::path file = dir / "capture.ts";
  ASSERT_TRUE(testsupport::MakeTsWithLateStream(file));
  auto movie = Movie::Open(file);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->TrackCountMBS(), 1);  // the tracks known when the file was opened
  EXPECT_EQ(movie->BaseMovieWidth(), 160);
  EXPECT_NEAR(movie->DurationMBS(), FfprobeDuration(file), 0.05);
  const auto& times = movie->SampleTimes();
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.size(), testsupport::FfprobeFrameTimes(file).size());
  for (int32_t time : {times.front(), times[times.size() / 2], times.back()}) {
    auto picture = movie->MoviePictureFramesMBS(time);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 160);
  }
  auto walked = testsupport::ReadLikeTheRenderer(file, 1000);
  EXPECT_EQ(walked.fault, "");
  EXPECT_GE(walked.pictures, int(times.size()));
}

// 38 frames at 25 fps in fragments of 10: 1.52 s of video.
bool MakeFragmented(const fs::path& file) {
  return Ffmpeg({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25", "-frames:v", "38", "-c:v", "libx264", "-pix_fmt",
                 "yuv420p", "-g", "10", "-movflags", "frag_keyframe+empty_moov", file.string()});
}

// A `trun` box whose size field says 1 (a 64-bit size follows: the sample count read as one)
// makes the demuxer reserve room for billions of samples and claim 1.34 million seconds.
TEST(MovieLies, TrackRunOfSizeOneIsNoLongerThanItsSamples) {
  testsupport::TempDir dir;
  ASSERT_TRUE(MakeFragmented(dir / "fragmented.mp4"));
  const std::string bytes = ReadBytes(dir / "fragmented.mp4");
  const auto runs = testsupport::FindAll(bytes, "trun");
  ASSERT_GE(runs.size(), 4u);
  for (std::size_t run : {runs.front(), runs[1], runs.back()}) {
    SCOPED_TRACE("trun at " + std::to_string(run));
    std::string lying = bytes;
    testsupport::WriteBig32(lying, run - 4, 1);
    ASSERT_TRUE(WriteBytes(dir / "lying.mp4", lying));
    auto movie = Movie::Open(dir / "lying.mp4");
    if (movie) {
      EXPECT_LE(movie->DurationMBS(), 1.52 + 1e-6);
      EXPECT_LE(movie->SampleTimes().size(), 38u);
    }
  }
}

// Headers whose durations were multiplied by 1000: the movie is as long as its samples.
TEST(MovieLies, DurationNeverRunsPastTheLastSample) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::function<void(std::string&)> lie;
  };
  auto timesThousandAfter = [](std::string& bytes, const std::string& box, std::size_t offset) {
    for (std::size_t at : testsupport::FindAll(bytes, box))
      testsupport::WriteBig32(bytes, at + offset, testsupport::ReadBig32(bytes, at + offset) * 1000);
  };
  const std::vector<std::string> video{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25", "-f", "lavfi", "-i",
                                       "sine=duration=2", "-frames:v", "50", "-c:v", "libx264", "-pix_fmt", "yuv420p"};
  const std::vector<Case> cases{
      {"headers.mp4", {"-c:a", "aac"},
       [&](std::string& bytes) {
         // After the type: version and flags, two dates, the time scale (a track id and a
         // reserved word in tkhd), then the duration.
         timesThousandAfter(bytes, "mvhd", 20);
         timesThousandAfter(bytes, "tkhd", 24);
         timesThousandAfter(bytes, "mdhd", 20);
       }},
      {"segment.mkv", {"-c:a", "libvorbis"},
       [](std::string& bytes) {
         // Segment duration: id 0x4489, size 8, a double in milliseconds.
         auto at = bytes.find(std::string("\x44\x89\x88", 3));
         if (at == std::string::npos) return;
         uint64_t bits = 0;
         for (int k = 0; k < 8; ++k) bits = bits << 8 | uint8_t(bytes[at + 3 + k]);
         double milliseconds = std::bit_cast<double>(bits) * 1000;
         bits = std::bit_cast<uint64_t>(milliseconds);
         for (int k = 0; k < 8; ++k) bytes[at + 3 + k] = char(bits >> (56 - 8 * k));
       }},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = video;
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back((dir / c.name).string());
    ASSERT_TRUE(Ffmpeg(args));
    const double real = FfprobeDuration(dir / c.name);
    std::string bytes = ReadBytes(dir / c.name);
    c.lie(bytes);
    ASSERT_TRUE(WriteBytes(dir / ("lying_" + c.name), bytes));
    ASSERT_GT(FfprobeDuration(dir / ("lying_" + c.name)), 100 * real);  // the lie took
    auto movie = Movie::Open(dir / ("lying_" + c.name));
    ASSERT_TRUE(movie);
    EXPECT_NEAR(movie->DurationMBS(), real, 0.05);
    EXPECT_EQ(movie->SampleTimes().size(), 50u);
  }
}

// The opening's bound counts bytes read and steps (one at least per packet of the scan): a file
// that needs more of either than it is allowed is no movie, whatever the time it took.
TEST(MovieLies, OpeningThatRunsOutOfWorkGivesNone) {
  testsupport::TempDir dir;
  ASSERT_TRUE(MakeFragmented(dir / "fine.mp4"));
  const auto size = fs::file_size(dir / "fine.mp4");
  struct Case {
    const char* what;
    platform::MovieReadLimits limits;
    bool opens;
  };
  const Case cases[] = {
      {"no bytes", {0, 1'000'000}, false},
      {"fewer bytes than the file", {size / 2, 1'000'000}, false},
      {"fewer steps than packets", {std::uint64_t(1) << 30, 20}, false},
      {"plenty of both", {std::uint64_t(1) << 30, 1'000'000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MovieReadLimitsOverride limits(c.limits);
    EXPECT_EQ(bool(Movie::Open(dir / "fine.mp4")), c.opens);
  }
  EXPECT_TRUE(Movie::Open(dir / "fine.mp4"));
}

}  // namespace
