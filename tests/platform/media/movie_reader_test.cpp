// The movie reader against what ffprobe and the ffmpeg CLI say about the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
#include "platform/media/picture_qt.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/support.h"

namespace {

using platform::GWorldMBS;
using platform::Movie;
using platform::MoviePtr;
using testsupport::Ffmpeg;
using testsupport::NumberedClipSource;

// One clip that the parameterised tests run on. Each field is an expected value that the reader's
// answers are compared with.
struct ClipCase {
  std::string file;
  int red;                  // colour that marks the clip's frames
  int frames;               // frames the clip was made with
  int32_t timeScale;        // 100 x frame rate
  // Track widths in track order, starting from track 1. For "audiofirst.mov", {0, 320} means the
  // audio track comes first with width 0 and the video track second.
  std::vector<int> widths;  // per track
  int width, height;
};

// Each entry must match a file that Fixtures makes with the same red and frame count. For example,
// ntsc600.mov is made at 30000/1001 fps, so the expected scale is 2997, which is 100 x 29.97.
std::vector<ClipCase> ClipCases() {
  return {
      {"bframes.mp4", 40, 60, 2500, {320}, 320, 240},
      {"ntsc600.mov", 80, 45, 2997, {320}, 320, 240},
      {"film.mp4", 120, 30, 2398, {320}, 320, 240},
      {"audiofirst.mov", 160, 50, 2500, {0, 320}, 320, 240},
      {"oneframe.mp4", 200, 1, 2500, {320}, 320, 240},
      {"odd.mp4", 240, 20, 2500, {321}, 321, 241},
  };
}

// Gives the ffmpeg input arguments for a lavfi clip whose frames are coloured by their number and
// capped at `frames` video frames. Callers append the codec options, and Fixtures appends the
// output path.
std::vector<std::string> Numbered(const std::string& rate, int red, int frames, int width = 320,
                                  int height = 240) {
  return {"-f", "lavfi", "-i", NumberedClipSource(width, height, rate, red), "-frames:v", std::to_string(frames)};
}

// `a` is taken by value, so the caller's vector is extended on a copy. `b` goes after `a` because
// the ffmpeg CLI applies options to the file that follows them.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Writes the first half of the file's bytes, rounded down, to make a truncated movie; a 1001-byte
// file gives 500 bytes. It returns false when nothing was read or the write failed.
bool CopyHalf(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(to, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size() / 2));
  return !bytes.empty() && bool(out);
}

// Every fixture file, made once for the whole run.
struct Fixtures {
  // The folder for every fixture. It lives as long as the static Fixtures, so the files stay for
  // the whole run.
  testsupport::TempDir dir;
  // Starts true and is ANDed with each step's result. One failure leaves it false, and every test
  // asserts on it before reading files.
  bool made = true;

  Fixtures() {
    auto path = [&](const std::string& name) { return (dir / name).string(); };
    const std::vector<std::string> h264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2", "-g", "12"};
    // The output path goes last, after all options. The call comes before `&& made` so that a step
    // still runs after an earlier one failed.
    auto make = [&](std::vector<std::string> args, const std::string& name) {
      args.push_back(path(name));
      made = testsupport::FfmpegOnce(args) && made;
    };
    make(Join(Numbered("25", 40, 60), h264), "bframes.mp4");
    // The track is written with a 600-unit timescale, while ClipCases expects the reader to report
    // 2997.
    make(Join(Join(Numbered("30000/1001", 80, 45), h264), {"-video_track_timescale", "600"}), "ntsc600.mov");
    make(Join(Numbered("24000/1001", 120, 30), h264), "film.mp4");
    // `-t 2` sits before the second `-i`, so it limits the video input to 2 seconds, which is 50
    // frames at 25 fps. Mapping audio first puts the video in track 2.
    make(Join({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-t", "2", "-f", "lavfi", "-i",
               NumberedClipSource(320, 240, "25", 160), "-map", "0:a", "-map", "1:v", "-c:a", "aac"},
              h264),
         "audiofirst.mov");
    make(Join(Numbered("25", 200, 1), h264), "oneframe.mp4");
    // At 321x241, yuv444p is used because libx264 needs even sizes for yuv420p.
    make(Join(Numbered("25", 240, 20, 321, 241), {"-c:v", "libx264", "-pix_fmt", "yuv444p"}), "odd.mp4");
    make({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac"}, "tone.m4a");
    // faststart.mp4 and fragmented.mp4 both hold 100 frames with red 100. One keeps its index at
    // the front, the other spreads it over fragments, so their halves break in different ways.
    make(Join(Join(Numbered("25", 100, 100), h264), {"-movflags", "+faststart"}), "faststart.mp4");
    make(Join(Join(Numbered("25", 100, 100), h264), {"-movflags", "frag_keyframe+empty_moov"}),
         "fragmented.mp4");
    // These copies must come after the makes above, because they read the finished files.
    made = CopyHalf(dir / "faststart.mp4", dir / "cut_faststart.mp4") && made;
    made = CopyHalf(dir / "fragmented.mp4", dir / "cut_fragmented.mp4") && made;
    // Three PNG frames of half-transparent orange. A test checks that the reader returns them
    // opaque.
    make({"-f", "lavfi", "-i", "color=c=0xff8000@0.5:s=64x48:r=25,format=rgba", "-frames:v", "3", "-c:v", "png"},
         "alpha.mov");
    // Three files that are no movie: text, zero bytes, and a folder with a movie name.
    // "missing.mov" is deliberately never made.
    std::ofstream(dir / "notes.mov") << "This is a text file, not a movie.\n";
    std::ofstream(dir / "empty.mov");
    std::filesystem::create_directory(dir / "folder.mov");
  }
};

// The function-local static builds all fixtures once, on the first call from whichever test runs
// first.
const Fixtures& Files() {
  static Fixtures fixtures;
  return fixtures;
}

std::filesystem::path FileOf(const std::string& name) { return Files().dir / name; }

// With `csv=p=0`, ffprobe prints a bare number of seconds. If the output cannot be parsed, atof
// gives 0.
double FfprobeDuration(const std::filesystem::path& file) {
  auto output = testsupport::Run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                  "csv=p=0", file.string()})
                    .output;
  return std::atof(output.c_str());
}

std::vector<int32_t> FfprobeSampleUnits(const std::filesystem::path& file, int32_t timeScale) {
  auto seconds = testsupport::FfprobeFrameTimes(file);
  std::vector<int32_t> units;
  for (double t : seconds) units.push_back(int32_t(std::llround((t - seconds.front()) * timeScale)));
  return units;
}

// Every sample time, walked with NextInterestingVideoTimeMBS from before the first.
std::vector<int32_t> WalkSamples(const Movie& movie) {
  std::vector<int32_t> times;
  // Starting at -1 lets a sample at time 0 count as the next one.
  int32_t time = -1, duration = 0;
  while (movie.NextInterestingVideoTimeMBS(time, duration)) {
    if (!times.empty() && time <= times.back()) break;  // it must always move on
    times.push_back(time);
  }
  return times;
}

// Reads the centre pixel as 0xRRGGBB. `red` tells FrameNumberFromColor which clip's colour to
// decode against.
int FrameNumberOf(const platform::Picture& picture, int red) {
  uint32_t rgb = picture.Pixel(picture.Width() / 2, picture.Height() / 2);
  return testsupport::FrameNumberFromColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), red);
}

// A movie drawn into a world of its own size, read through the world like the renderer does.
struct Shown {
  MoviePtr movie;
  GWorldMBS world;

  // The world matches the movie's base size at depth 32, and the movie is attached only if
  // NewGWorld succeeds. An audio-only movie has width 0, so it gets no world.
  explicit Shown(MoviePtr opened) : movie(std::move(opened)) {
    if (movie && world.NewGWorld(movie->BaseMovieWidth(), movie->BaseMovieHeight(), 32))
      movie->ShowMovieGWorldMBS(world.Handle());
  }
  // Sets the time, then polls so the movie draws into the world, then copies the world. It returns
  // -2 when there is no picture, which can never equal a frame number k >= 0.
  int FrameAt(int32_t time, int red) {
    movie->SetTimeMBS(time);
    platform::QuickTimePollMBS();
    auto picture = world.CopyPicture();
    return picture ? FrameNumberOf(*picture, red) : -2;
  }
};

class MovieClips : public ::testing::TestWithParam<ClipCase> {
protected:
  // Stops each case before it opens its clip when the fixtures could not be made.
  void SetUp() override { ASSERT_TRUE(Files().made) << "the ffmpeg CLI could not make the fixtures"; }
};

TEST_P(MovieClips, TracksDurationAndTimeScale) {
  const ClipCase& clip = GetParam();
  auto movie = platform::FolderItem(FileOf(clip.file)).OpenAsMovieMBS();
  ASSERT_TRUE(movie);
  // The duration must agree with ffprobe to within a millisecond.
  EXPECT_NEAR(movie->DurationMBS(), FfprobeDuration(FileOf(clip.file)), 1e-3);
  EXPECT_EQ(movie->TimeScaleMBS(), clip.timeScale);
  ASSERT_EQ(movie->TrackCountMBS(), int(clip.widths.size()));
  for (int i = 1; i <= movie->TrackCountMBS(); ++i) {
    SCOPED_TRACE("track " + std::to_string(i));
    ASSERT_TRUE(movie->GetTrackIndexMBS(i));
    EXPECT_EQ(movie->GetTrackIndexMBS(i)->Width(), clip.widths[i - 1]);
  }
  // Track indices start at 1, so both 0 and count+1 must give no track.
  EXPECT_FALSE(movie->GetTrackIndexMBS(0));
  EXPECT_FALSE(movie->GetTrackIndexMBS(movie->TrackCountMBS() + 1));
  EXPECT_EQ(movie->BaseMovieWidth(), clip.width);
  EXPECT_EQ(movie->BaseMovieHeight(), clip.height);
}

TEST_P(MovieClips, SampleTimesAreFfprobesFrameTimes) {
  const ClipCase& clip = GetParam();
  auto movie = Movie::Open(FileOf(clip.file));
  ASSERT_TRUE(movie);
  // The movie's own scale is used so that ffprobe's times come out in the same units as the
  // reader's.
  auto expected = FfprobeSampleUnits(FileOf(clip.file), movie->TimeScaleMBS());
  EXPECT_EQ(int(expected.size()), clip.frames);
  EXPECT_EQ(WalkSamples(*movie), expected);
  EXPECT_EQ(movie->SampleTimes(), expected);

  // Each answer's duration reaches the next sample; the last lasts one frame.
  int32_t time = -1, duration = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ASSERT_TRUE(movie->NextInterestingVideoTimeMBS(time, duration));
    // The last sample has no next one, so its expected length is 100 units, one frame at 100 units
    // per frame. Only this last case gets a tolerance of 1.
    int32_t length = k + 1 < expected.size() ? expected[k + 1] - expected[k] : 100;
    EXPECT_NEAR(duration, length, k + 1 < expected.size() ? 0 : 1) << "sample " << k;
  }
  // Past the last sample: false, both left as they were.
  int32_t after = time;
  duration = -7;
  EXPECT_FALSE(movie->NextInterestingVideoTimeMBS(after, duration));
  EXPECT_EQ(after, time);
  EXPECT_EQ(duration, -7);
}

TEST_P(MovieClips, EachSampleTimeShowsItsFrame) {
  const ClipCase& clip = GetParam();
  Shown shown(Movie::Open(FileOf(clip.file)));
  ASSERT_TRUE(shown.movie);
  const auto& times = shown.movie->SampleTimes();
  ASSERT_EQ(int(times.size()), clip.frames);
  for (int k = 0; k < clip.frames; ++k) {
    EXPECT_EQ(shown.FrameAt(times[k], clip.red), k) << "sample at " << times[k];
    // A time between two samples shows the earlier one.
    if (k + 1 < clip.frames) {
      // One unit before the next sample must still show frame k, not k+1.
      EXPECT_EQ(shown.FrameAt(times[k + 1] - 1, clip.red), k);
    }
  }
  auto picture = shown.movie->MoviePictureFramesMBS(times.back());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), clip.width);
  EXPECT_EQ(picture->Height(), clip.height);
  EXPECT_EQ(FrameNumberOf(*picture, clip.red), clip.frames - 1);
  // Before the first sample: the first frame; after the last: the last.
  EXPECT_EQ(FrameNumberOf(*shown.movie->MoviePictureFramesMBS(-500), clip.red), 0);
  EXPECT_EQ(FrameNumberOf(*shown.movie->MoviePictureFramesMBS(times.back() + 1e6), clip.red), clip.frames - 1);
}

// gtest names allow only letters, digits and underscores, so "bframes.mp4" becomes "bframes_mp4".
INSTANTIATE_TEST_SUITE_P(Clips, MovieClips, ::testing::ValuesIn(ClipCases()),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                           std::string name = info.param.file;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(MovieReader, FilesThatAreNoMovieGiveNone) {
  ASSERT_TRUE(Files().made);
  // Each file must fail through both ways of opening.
  for (std::string name : {"notes.mov", "empty.mov", "missing.mov", "folder.mov"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Movie::Open(FileOf(name)));
    EXPECT_FALSE(platform::FolderItem(FileOf(name)).OpenAsMovie());
  }
}

TEST(MovieReader, AudioOnlyOpensWithoutVideo) {
  ASSERT_TRUE(Files().made);
  auto movie = platform::FolderItem(FileOf("tone.m4a")).OpenAsMovie();
  ASSERT_TRUE(movie);
  // Even with no video, the reader reports a scale of 600.
  EXPECT_EQ(movie->TimeScaleMBS(), 600);
  EXPECT_NEAR(movie->DurationMBS(), FfprobeDuration(FileOf("tone.m4a")), 1e-3);
  ASSERT_EQ(movie->TrackCountMBS(), 1);
  EXPECT_EQ(movie->GetTrackIndexMBS(1)->Width(), 0);
  EXPECT_EQ(movie->BaseMovieWidth(), 0);
  EXPECT_TRUE(movie->SampleTimes().empty());
  int32_t time = 1, duration = 0;
  EXPECT_FALSE(movie->NextInterestingVideoTimeMBS(time, duration));
  // A failed call leaves the time it was given untouched.
  EXPECT_EQ(time, 1);
  EXPECT_FALSE(movie->MoviePictureFramesMBS(0));
  // The base width is 0, so Shown attaches no world, and the poll below must cope with that.
  Shown shown(movie);
  movie->SetTimeMBS(0);
  platform::QuickTimePollMBS();  // nothing to draw, nothing breaks
}

TEST(MovieReader, TruncatedMovieGivesItsFramesBeforeTheCut) {
  ASSERT_TRUE(Files().made);
  for (std::string name : {"cut_faststart.mp4", "cut_fragmented.mp4"}) {
    SCOPED_TRACE(name);
    Shown shown(Movie::Open(FileOf(name)));
    ASSERT_TRUE(shown.movie);
    auto times = shown.movie->SampleTimes();
    // A half file must still give at least 10 samples, but fewer than the whole 100.
    ASSERT_GE(times.size(), 10u);
    EXPECT_LT(times.size(), 100u);
    // Every frame ffprobe decodes is shown at its time; a sample cut in half (with B-frames not
    // the last in time) lets an earlier frame stand in.
    auto decoded = FfprobeSampleUnits(FileOf(name), shown.movie->TimeScaleMBS());
    for (int32_t time : times) {
      // At scale 2500 and 25 fps, frame k starts at 100k, so a time of 1200 is frame 12.
      int number = int(std::lround(time / 100.0));
      // Frames that ffprobe decodes at exactly this time must be shown. Any other sample may only
      // show an earlier frame.
      if (std::count(decoded.begin(), decoded.end(), time)) {
        EXPECT_EQ(shown.FrameAt(time, 100), number);
      } else {
        EXPECT_LT(shown.FrameAt(time, 100), number);
      }
    }
    // The reader may list at most two samples more than ffprobe can decode.
    EXPECT_GE(decoded.size() + 2, times.size());
    // These results are ignored; drawing at the last sample and well past it only has to work
    // without failing.
    shown.FrameAt(times.back(), 100);
    shown.FrameAt(times.back() + 5000, 100);
    EXPECT_TRUE(shown.movie->MoviePictureFramesMBS(times.back()));
  }
}

TEST(MovieReader, RandomAndBackwardOrderGiveTheRightFrames) {
  ASSERT_TRUE(Files().made);
  struct Case {
    std::string file;
    int red;
  };
  for (const Case& clip : {Case{"bframes.mp4", 40}, Case{"ntsc600.mov", 80}, Case{"fragmented.mp4", 100}}) {
    SCOPED_TRACE(clip.file);
    Shown shown(Movie::Open(FileOf(clip.file)));
    ASSERT_TRUE(shown.movie);
    const auto& times = shown.movie->SampleTimes();
    std::vector<int> order(times.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = int(k);
    // A fixed seed of 7 makes the shuffled order the same on every run.
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    for (int k : order) EXPECT_EQ(shown.FrameAt(times[k], clip.red), k) << "random, frame " << k;
    for (int k = int(times.size()) - 1; k >= 0; --k) EXPECT_EQ(shown.FrameAt(times[k], clip.red), k) << "backwards";
    // MoviePictureFramesMBS must agree with the world after all this seeking.
    for (int k : order) EXPECT_EQ(FrameNumberOf(*shown.movie->MoviePictureFramesMBS(times[k]), clip.red), k);
  }
}

TEST(MovieReader, TwoInterleavedPositionsGiveTheirFrames) {
  // A clip crossfading into itself: its start and the samples after its previous step.
  ASSERT_TRUE(Files().made);
  Shown shown(Movie::Open(FileOf("faststart.mp4")));
  ASSERT_TRUE(shown.movie);
  const auto& times = shown.movie->SampleTimes();
  ASSERT_EQ(times.size(), 100u);
  // Alternating between times 50 samples apart makes each read jump back and forth between two
  // positions.
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(shown.FrameAt(times[k], 100), k);
    EXPECT_EQ(shown.FrameAt(times[50 + k], 100), 50 + k);
  }
}

TEST(GWorld, HandlesCopiesAndSizes) {
  ASSERT_TRUE(Files().made);
  auto movie = Movie::Open(FileOf("bframes.mp4"));
  ASSERT_TRUE(movie);
  // Neither 0 nor a handle that was never made is accepted.
  EXPECT_EQ(movie->ShowMovieGWorldMBS(0), -1);
  EXPECT_EQ(movie->ShowMovieGWorldMBS(987654), -1);

  GWorldMBS empty;
  EXPECT_EQ(empty.Handle(), 0);
  EXPECT_FALSE(empty.CopyPicture());
  // A zero size or a depth other than 32 is refused.
  EXPECT_FALSE(empty.NewGWorld(0, 10, 32));
  EXPECT_FALSE(empty.NewGWorld(10, 10, 16));

  // The handle outlives its world, whose scope closes below, so the test can check the movie drops
  // it.
  intptr_t goneHandle = 0;
  {
    GWorldMBS gone;
    ASSERT_TRUE(gone.NewGWorld(320, 240, 32));
    goneHandle = gone.Handle();
    EXPECT_NE(goneHandle, 0);
    EXPECT_EQ(movie->ShowMovieGWorldMBS(goneHandle), 0);
  }
  movie->SetTimeMBS(0);
  platform::QuickTimePollMBS();  // its world is gone: nothing is drawn, nothing breaks
  EXPECT_EQ(movie->ShowMovieGWorldMBS(goneHandle), -1);

  // A world of another size gets the frame scaled to it; a copy keeps its frame.
  GWorldMBS large;
  ASSERT_TRUE(large.NewGWorld(640, 360, 32));
  // A new world must not reuse the handle of the gone one.
  EXPECT_NE(large.Handle(), goneHandle);
  ASSERT_EQ(movie->ShowMovieGWorldMBS(large.Handle()), 0);
  const auto& times = movie->SampleTimes();
  movie->SetTimeMBS(times[3]);
  platform::QuickTimePollMBS();
  auto third = large.CopyPicture();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Width(), 640);
  EXPECT_EQ(third->Height(), 360);
  EXPECT_EQ(FrameNumberOf(*third, 40), 3);
  movie->SetTimeMBS(times[9]);
  platform::QuickTimePollMBS();
  EXPECT_EQ(FrameNumberOf(*large.CopyPicture(), 40), 9);
  // The copy taken at frame 3 keeps that frame after the world redraws frame 9.
  EXPECT_EQ(FrameNumberOf(*third, 40), 3);
  EXPECT_EQ(movie->TimeMBS(), times[9]);

  // Only a movie whose time was set draws at the poll.
  third = large.CopyPicture();
  platform::QuickTimePollMBS();
  EXPECT_EQ(FrameNumberOf(*large.CopyPicture(), 40), 9);
}

TEST(MovieReader, TransparentMovieGivesOpaquePictures) {
  ASSERT_TRUE(Files().made);
  auto movie = Movie::Open(FileOf("alpha.mov"));
  ASSERT_TRUE(movie);
  auto picture = movie->MoviePictureFramesMBS(0);
  ASSERT_TRUE(picture);
  // Alpha ff means opaque; the RGB stays ff8000, the source orange.
  EXPECT_EQ(platform::ImageOf(*picture).pixel(10, 10), 0xffff8000u);
}

// Starting at 1, past the first sample at 0, the next two samples are one frame (100 units) apart.
// oneframe.mp4 has only the sample at 0, so both calls fail, time stays put and the difference is
// 0.
TEST(MovieReader, FrameDurationProbeOfTheRenderPreparation) {
  ASSERT_TRUE(Files().made);
  struct Probe {
    std::string file;
    bool first, second;
    int32_t frameDuration;
  };
  for (const Probe& probe : {Probe{"bframes.mp4", true, true, 100}, Probe{"ntsc600.mov", true, true, 100},
                             Probe{"oneframe.mp4", false, false, 0}}) {
    SCOPED_TRACE(probe.file);
    auto movie = Movie::Open(FileOf(probe.file));
    ASSERT_TRUE(movie);
    int32_t time = 1, duration = 0;
    EXPECT_EQ(movie->NextInterestingVideoTimeMBS(time, duration), probe.first);
    int32_t t0 = time;
    EXPECT_EQ(movie->NextInterestingVideoTimeMBS(time, duration), probe.second);
    EXPECT_EQ(time - t0, probe.frameDuration);
  }
}

}  // namespace
