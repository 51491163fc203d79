// Segments inserted into a track open for editing: where they land, and the file they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
#include "platform/media/movie_segments.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture.h"
#include "tests/support/support.h"

namespace {

using platform::FolderItem;
using platform::SegmentTimeline;
using platform::TrackMediaPtr;
namespace fs = std::filesystem;

// A track of `samples` samples of `length` units each, at `scale` units per second.
TrackMediaPtr Media(const std::string& name, int32_t scale, int samples, int32_t length) {
  std::vector<int32_t> times;
  for (int i = 0; i < samples; ++i) times.push_back(i * length);
  return platform::MakeTrackMedia(name, scale, times, length);
}

// The placed samples as "a0@0+100 a1@100+100 ...": the movie's name, the sample's number, its
// start and length in the destination.
std::string Placed(const SegmentTimeline& timeline, const std::map<std::string, int32_t>& sampleLengths) {
  std::ostringstream text;
  for (const auto& sample : timeline.Placed()) {
    const std::string name = sample.media->path.string();
    if (text.tellp() > 0) text << ' ';
    text << name << sample.sampleTime / sampleLengths.at(name) << '@' << sample.start << '+' << sample.duration;
  }
  return text.str();
}

struct Insertion {
  char source;
  int32_t srcIn, srcDuration, dstIn;
  bool inserted;
};

struct TimelineCase {
  const char* name;
  std::vector<Insertion> insertions;
  const char* placed;
};

class SegmentTimelineTest : public ::testing::TestWithParam<TimelineCase> {};

// The destination counts 2500 units a second and holds one black sample of 100 units ("k");
// clip "a" is 25 fps in 2500 units, clip "b" 50 fps in 5000 units (100 units a sample, which
// is 50 destination units).
TEST_P(SegmentTimelineTest, SegmentsLandWhereTheirPointSays) {
  const auto& c = GetParam();
  std::map<char, TrackMediaPtr> sources{{'a', Media("a", 2500, 50, 100)}, {'b', Media("b", 5000, 100, 100)}};
  SegmentTimeline timeline(Media("k", 2500, 1, 100), 2500, 1, 64, 48);
  for (std::size_t i = 0; i < c.insertions.size(); ++i) {
    const auto& insertion = c.insertions[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(timeline.Insert(sources.at(insertion.source), insertion.srcIn, insertion.srcDuration, insertion.dstIn),
              insertion.inserted);
  }
  EXPECT_EQ(Placed(timeline, {{"a", 100}, {"b", 100}, {"k", 100}}), c.placed);
  EXPECT_EQ(timeline.Edited(), c.insertions.end() != std::find_if(c.insertions.begin(), c.insertions.end(),
                                                                   [](const auto& i) { return i.inserted; }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentTimelineTest,
    ::testing::Values(
        TimelineCase{"Untouched", {}, "k0@0+100"},
        // Each insertion at the end of the one before: the black sample stays last.
        TimelineCase{"InOrder",
                     {{'a', 0, 200, 0, true}, {'b', 0, 200, 200, true}, {'a', 1000, 100, 300, true}},
                     "a0@0+100 a1@100+100 b0@200+50 b1@250+50 a10@300+100 k0@400+100"},
        // A segment may start and end inside samples: the part shown keeps its own length.
        TimelineCase{"PartSamples", {{'a', 150, 200, 0, true}}, "a1@0+50 a2@50+100 a3@150+50 k0@200+100"},
        // Whole-number points a little off the previous end go to the nearer sample edge.
        TimelineCase{"PointsOffTheEnd",
                     {{'a', 0, 100, 0, true}, {'a', 100, 100, 99, true}, {'a', 200, 100, 249, true}},
                     "a0@0+100 a1@100+100 a2@200+100 k0@300+100"},
        // A point inside a segment's sample splits the segment at that sample's nearer edge.
        TimelineCase{"SplitsASegment",
                     {{'a', 0, 300, 0, true}, {'b', 0, 100, 130, true}},
                     "a0@0+100 b0@100+50 a1@150+100 a2@250+100 k0@350+100"},
        TimelineCase{"PastTheEndAppends", {{'a', 0, 100, 5000, true}}, "k0@0+100 a0@100+100"},
        // What lies outside the clip is cut off; nothing left, nothing inserted.
        TimelineCase{"CutToTheClip", {{'a', 4900, 500, 0, true}, {'a', -100, 200, 100, true}},
                     "a49@0+100 a0@100+100 k0@200+100"},
        TimelineCase{"EmptySegments",
                     {{'a', 5000, 100, 0, false}, {'a', 0, 0, 0, false}, {'a', 0, -5, 0, false},
                      {'a', 0, 100, -1, false}},
                     "k0@0+100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SegmentTimeline, PlacedSamplesAreRoundedWithoutDrift) {
  // 30 fps in 3000 units into 2500: each sample is 83.33 destination units.
  SegmentTimeline timeline(Media("k", 2500, 1, 100), 2500, 1, 64, 48);
  ASSERT_TRUE(timeline.Insert(Media("c", 3000, 30, 100), 0, 300, 0));
  std::vector<int64_t> starts;
  for (const auto& sample : timeline.Placed()) starts.push_back(sample.start);
  EXPECT_EQ(starts, (std::vector<int64_t>{0, 83, 167, 250}));
}

// Steps of 83.5 units, each length cut to 83 and each point to a whole unit: after 120 steps
// the points run 60 units past the ends the lengths add up to, more than half the black
// sample, yet every segment still follows the one before and the black sample stays last.
TEST(SegmentTimeline, SegmentsKeepFollowingEachOtherWhenThePointsDrift) {
  SegmentTimeline timeline(Media("k", 2500, 1, 100), 2500, 1, 64, 48);
  auto clip = Media("c", 2500, 200, 100);
  constexpr int kSteps = 120;
  for (int i = 0; i < kSteps; ++i) {
    const auto point = int32_t(i * 83.5);
    ASSERT_TRUE(timeline.Insert(clip, point, 83, point)) << i;
  }
  const auto& pieces = timeline.Pieces();
  ASSERT_EQ(pieces.size(), std::size_t(kSteps + 1));
  for (int i = 0; i < kSteps; ++i) EXPECT_EQ(pieces[std::size_t(i)].start, int32_t(i * 83.5)) << i;
  EXPECT_EQ(pieces.back().media->path, "k");
  const auto placed = timeline.Placed();
  EXPECT_EQ(placed.back().start, kSteps * 83);
}

TEST(SegmentTimeline, OnlyTracksWithSamplesGiveAndOnlyEditableTracksTake) {
  auto timeline = std::make_shared<SegmentTimeline>(Media("k", 2500, 1, 100), 2500, 1, 64, 48);
  auto destination = platform::EditableTrack(timeline);
  platform::QTTrackMBS withSamples(64, 48, Media("a", 2500, 50, 100));
  platform::QTTrackMBS withoutSamples(64, 48);
  platform::QTTrackMBS plainDestination(64, 48, Media("a", 2500, 50, 100));
  EXPECT_FALSE(withoutSamples.InsertTrackSegment(*destination, 0, 100, 0));
  EXPECT_FALSE(withSamples.InsertTrackSegment(plainDestination, 0, 100, 0));
  EXPECT_TRUE(withSamples.InsertTrackSegment(*destination, 0, 100, 0));
  EXPECT_EQ(timeline->Pieces().size(), 2u);
  timeline.reset();  // the movie went: its track takes nothing more
  EXPECT_FALSE(withSamples.InsertTrackSegment(*destination, 0, 100, 0));
}

// A one-frame black movie at 25 fps as the hidden render mode makes it, in lossless PNG.
void WriteBlackFrame(const fs::path& file) {
  auto movie = FolderItem(file).CreateMovie();
  ASSERT_TRUE(movie);
  movie->SetTimeScale(2500);
  platform::QTPictureMovieTrackMBS track;
  track.Settings().codec = "png";
  track.FrameDuration = 1.0 / 25;
  ASSERT_TRUE(track.CreateTrack(*movie, 64, 48));
  track.AddPicture(platform::Picture(64, 48));
  track.CloseTrack();
  movie->Close();
}

// Each frame as its clip's letter and number ("k" for black), with its start in seconds.
std::string Frames(const fs::path& file) {
  int width = 0, height = 0, count = 0;
  auto rgb = testsupport::DecodeRgb24(file, width, height, count);
  auto times = testsupport::FfprobeFrameTimes(file);
  if (int(times.size()) != count) return "frame times do not match the frames";
  std::ostringstream text;
  for (int n = 0; n < count; ++n) {
    const uint8_t* pixel = &rgb[std::size_t(n) * width * height * 3];
    const char letter = pixel[0] == 200 ? 'a' : pixel[0] == 40 ? 'b' : 'k';
    if (n > 0) text << ' ';
    text << letter;
    if (letter != 'k') text << testsupport::FrameNumberFromColor(pixel[0], pixel[1], pixel[2], pixel[0]);
    text << '@' << std::lround(times[size_t(n)] * 1000);
  }
  return text.str();
}

class EditedMovieTest : public ::testing::TestWithParam<bool> {};

// Segments of a 25 fps and a 50 fps clip inserted into the black frame's movie: the flattened
// copy always holds them, the file itself when it is closed with SaveOnClose.
TEST_P(EditedMovieTest, FlattenAndCloseWriteTheSegmentsFrames) {
  const bool saveOnClose = GetParam();
  testsupport::TempDir folder;
  const fs::path file = folder / "out.mov";
  WriteBlackFrame(file);
  ASSERT_TRUE(testsupport::MakeNumberedClip(folder / "a.mov", 64, 48, 25, 10, 200, {"-c:v", "png"}));
  ASSERT_TRUE(testsupport::MakeNumberedClip(folder / "b.mov", 64, 48, 50, 10, 40, {"-c:v", "png"}));
  auto a = platform::Movie::Open(folder / "a.mov");
  auto b = platform::Movie::Open(folder / "b.mov");
  ASSERT_TRUE(a && b);
  auto edited = FolderItem(file).OpenEditableMovie();
  ASSERT_TRUE(edited);
  ASSERT_EQ(edited->TimeScale(), 2500);
  auto destination = edited->GetTrackIndexMBS(1);
  ASSERT_TRUE(destination);
  EXPECT_TRUE(a->GetTrackIndexMBS(1)->InsertTrackSegment(*destination, 100, 250, 0));
  EXPECT_TRUE(b->GetTrackIndexMBS(1)->InsertTrackSegment(*destination, 0, 300, 250));
  const char* edits = "a1@0 a2@40 a3@80 b0@100 b1@120 b2@140 k@160";
  ASSERT_TRUE(edited->Flatten(FolderItem(folder / "copy.mov"), false, false, true));
  EXPECT_EQ(Frames(folder / "copy.mov"), edits);
  edited->SetSaveOnClose(saveOnClose);
  edited->Close();
  EXPECT_EQ(Frames(file), saveOnClose ? edits : "k@0");
  EXPECT_NE(testsupport::FfprobeStream(file, "codec_name").find("png"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 4);
}

INSTANTIATE_TEST_SUITE_P(SaveOnClose, EditedMovieTest, ::testing::Bool());

// The segments are read when the movie is written, long after their clips were opened: one clip
// deleted and the other replaced by then, and both movies gone, the frames are still theirs.
TEST(EditedMovie, SegmentsReadTheFilesTheirClipsWereOpenedOn) {
  testsupport::TempDir folder;
  const fs::path file = folder / "out.mov";
  WriteBlackFrame(file);
  ASSERT_TRUE(testsupport::MakeNumberedClip(folder / "a.mov", 64, 48, 25, 10, 200, {"-c:v", "png"}));
  ASSERT_TRUE(testsupport::MakeNumberedClip(folder / "b.mov", 64, 48, 25, 10, 40, {"-c:v", "png"}));
  auto edited = FolderItem(file).OpenEditableMovie();
  ASSERT_TRUE(edited);
  auto destination = edited->GetTrackIndexMBS(1);
  ASSERT_TRUE(destination);
  {
    auto a = platform::Movie::Open(folder / "a.mov");
    auto b = platform::Movie::Open(folder / "b.mov");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->GetTrackIndexMBS(1)->InsertTrackSegment(*destination, 100, 200, 0));
    EXPECT_TRUE(b->GetTrackIndexMBS(1)->InsertTrackSegment(*destination, 300, 200, 200));
  }
  fs::remove(folder / "a.mov");
  ASSERT_TRUE(testsupport::MakeNumberedClip(folder / "other.mov", 64, 48, 25, 10, 120, {"-c:v", "png"}));
  fs::rename(folder / "other.mov", folder / "b.mov");
  ASSERT_TRUE(edited->Flatten(FolderItem(folder / "copy.mov"), false, false, true));
  EXPECT_EQ(Frames(folder / "copy.mov"), "a1@0 a2@40 b3@80 b4@120 k@160");
}

}  // namespace
