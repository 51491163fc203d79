// The movie writer, read back from outside with ffprobe and the ffmpeg CLI.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/ui/dialogs.h"
#include "platform/core/folderitem.h"
#include "platform/media/movie_writer.h"
#include "platform/core/numbers.h"
#include "platform/media/picture_qt.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/support.h"

namespace {

using platform::CompressionSettings;
using platform::EditableMoviePtr;
using platform::FolderItem;
using platform::Picture;
using platform::QTPictureMovieTrackMBS;
namespace fs = std::filesystem;

struct PacketTime {
  int64_t pts, duration;
  bool operator==(const PacketTime&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PacketTime& time) {
  return out << time.pts << "+" << time.duration;
}

std::vector<PacketTime> PacketTimes(const fs::path& file) {
  auto output = testsupport::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                  "packet=pts,duration", "-of", "csv=p=0", file.string()})
                    .output;
  std::vector<PacketTime> times;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    PacketTime time{};
    char comma = 0;
    std::istringstream fields(line);
    if (fields >> time.pts >> comma >> time.duration) times.push_back(time);
  }
  return times;
}

std::map<std::string, std::string> StreamInfo(const fs::path& file) {
  std::map<std::string, std::string> info;
  std::istringstream lines(testsupport::FfprobeStream(file, "codec_name,width,height,time_base"));
  for (std::string line; std::getline(lines, line);) {
    auto equals = line.find('=');
    if (equals != std::string::npos) info[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return info;
}

// The top-level boxes of a QuickTime file: a fragmented movie has "moof", an ordinary one not.
std::vector<std::string> TopLevelBoxes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> boxes;
  uint64_t offset = 0, length = fs::file_size(file);
  while (offset + 8 <= length) {
    unsigned char header[16];
    in.seekg(std::streamoff(offset));
    if (!in.read(reinterpret_cast<char*>(header), 8)) break;
    uint64_t size = (uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
    boxes.emplace_back(reinterpret_cast<char*>(header + 4), 4);
    if (size == 1) {
      if (!in.read(reinterpret_cast<char*>(header + 8), 8)) break;
      size = 0;
      for (int i = 8; i < 16; ++i) size = (size << 8) | header[i];
    } else if (size == 0) {
      break;
    }
    if (size < 8) break;
    offset += size;
  }
  return boxes;
}
bool Has(const std::vector<std::string>& boxes, const std::string& type) {
  return std::find(boxes.begin(), boxes.end(), type) != boxes.end();
}

// Smooth enough for lossy codecs, different in every channel so that a swap shows.
uint32_t PatternPixel(int x, int y, int width, int height, int frame) {
  uint32_t red = uint32_t(x * 255 / std::max(width - 1, 1));
  uint32_t green = uint32_t(y * 255 / std::max(height - 1, 1));
  uint32_t blue = uint32_t((frame * 23 + 40) % 256);
  return 0xff000000u | (red << 16) | (green << 8) | blue;
}
std::unique_ptr<Picture> PatternPicture(int width, int height, int frame) {
  auto picture = std::make_unique<Picture>(width, height);
  QImage& image = platform::ImageOf(*picture);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = PatternPixel(x, y, width, height, frame);
  }
  return picture;
}

// Mean absolute difference per channel between the decoded frames and the pattern; -1 when the
// frame count or size is off.
double PatternDifference(const fs::path& file, int width, int height, int frames) {
  int decodedWidth = 0, decodedHeight = 0, decodedFrames = 0;
  auto rgb = testsupport::DecodeRgb24(file, decodedWidth, decodedHeight, decodedFrames);
  if (decodedWidth != width || decodedHeight != height || decodedFrames != frames) return -1;
  double total = 0;
  std::size_t at = 0;
  for (int k = 0; k < frames; ++k)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x, at += 3) {
        uint32_t want = PatternPixel(x, y, width, height, k);
        total += std::abs(int(rgb[at]) - int((want >> 16) & 0xff)) +
                 std::abs(int(rgb[at + 1]) - int((want >> 8) & 0xff)) + std::abs(int(rgb[at + 2]) - int(want & 0xff));
      }
  return total / (3.0 * width * height * std::max(frames, 1));
}

bool Offered(const std::string& id) {
  for (const auto& codec : platform::OfferedCodecs())
    if (codec.id == id) return true;
  return false;
}

bool Lossless(const std::string& id) { return id == "png" || id == "qtrle"; }

std::string FfprobeCodecName(const std::string& id) { return id; }  // our ids are FFmpeg's names

// Writes `frames` pattern pictures of `pictureWidth` x `pictureHeight` into a track of
// width x height, as the renderer does; false when the track was not made.
bool WriteMovie(const fs::path& file, const CompressionSettings& settings, double fps, int frames,
                int width, int height, int pictureWidth = 0, int pictureHeight = 0) {
  EditableMoviePtr movie = FolderItem(file).CreateMovie();
  if (!movie) return false;
  movie->SetTimeScale(platform::DoubleToInt(fps * 100));
  QTPictureMovieTrackMBS track;
  track.Settings() = settings;
  track.FrameDuration = 1 / fps;
  track.Depth = 24;
  if (!track.CreateTrack(*movie, width, height)) return false;
  for (int k = 0; k < frames; ++k)
    track.AddPicture(*PatternPicture(pictureWidth ? pictureWidth : width, pictureHeight ? pictureHeight : height, k));
  track.CloseTrack();
  movie->SetSaveOnClose(true);
  movie->Close();
  return track.FramesAdded() == frames;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// --- codec x frame rate table -------------------------------------------------------------

// An output frame rate and the track time scale it gives: FPS x 100, its fraction dropped.
struct OutputRate {
  double fps;
  int32_t timeScale;
};
void PrintTo(const OutputRate& r, std::ostream* os) { *os << r.fps << " fps, time scale " << r.timeScale; }

class WriterTable : public ::testing::TestWithParam<std::tuple<std::string, OutputRate>> {};

TEST_P(WriterTable, ReadsBackWithExactTimesCodecSizeAndPixels) {
  auto [codec, rate] = GetParam();
  if (!Offered(codec)) GTEST_SKIP() << codec << " not in this FFmpeg";
  testsupport::TempDir folder;
  const int width = 96, height = 64, frames = 30;
  const double fps = rate.fps;
  const int32_t scale = rate.timeScale;
  fs::path file = folder / "kovrel_output.mov";
  ASSERT_TRUE(WriteMovie(file, {codec, 75}, fps, frames, width, height));

  auto info = StreamInfo(file);
  EXPECT_EQ(info["codec_name"], FfprobeCodecName(codec));
  EXPECT_EQ(info["width"], std::to_string(width));
  EXPECT_EQ(info["height"], std::to_string(height));
  EXPECT_EQ(info["time_base"], "1/" + std::to_string(scale));

  std::vector<PacketTime> expected;
  for (int k = 0; k < frames; ++k) {
    int64_t start = std::llround(k * scale / fps), next = std::llround((k + 1) * scale / fps);
    expected.push_back({start, next - start});
  }
  EXPECT_EQ(PacketTimes(file), expected);
  EXPECT_EQ(testsupport::FfprobeFrameTimes(file).size(), std::size_t(frames));

  double difference = PatternDifference(file, width, height, frames);
  if (Lossless(codec)) EXPECT_EQ(difference, 0.0);
  else EXPECT_TRUE(difference >= 0 && difference < 6) << "mean difference " << difference;

  // Closed, it is an ordinary movie with its index, and no temporary is left beside it.
  auto boxes = TopLevelBoxes(file);
  EXPECT_TRUE(Has(boxes, "moov"));
  EXPECT_FALSE(Has(boxes, "moof"));
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"kovrel_output.mov"});
}

INSTANTIATE_TEST_SUITE_P(CodecsAndRates, WriterTable,
                         ::testing::Combine(::testing::Values("h264", "prores", "mjpeg", "png", "qtrle"),
                                            ::testing::Values(OutputRate{25.0, 2500}, OutputRate{29.97, 2997},
                                                              OutputRate{23.976, 2397})),
                         [](const auto& info) {
                           std::string rate = std::to_string(int(std::get<1>(info.param).fps * 1000));
                           return std::get<0>(info.param) + "_" + rate;
                         });

TEST(MovieWriter, OddSizeEncodesAtExactlyThatSizeWithEveryCodec) {
  for (const auto& codec : platform::OfferedCodecs()) {
    SCOPED_TRACE(codec.id);
    testsupport::TempDir folder;
    fs::path file = folder / "odd.mov";
    ASSERT_TRUE(WriteMovie(file, {codec.id, 75}, 25, 3, 321, 241));
    auto info = StreamInfo(file);
    EXPECT_EQ(info["width"], "321");
    EXPECT_EQ(info["height"], "241");
    double difference = PatternDifference(file, 321, 241, 3);
    if (Lossless(codec.id)) EXPECT_EQ(difference, 0.0);
    else EXPECT_TRUE(difference >= 0 && difference < 6) << "mean difference " << difference;
  }
}

TEST(MovieWriter, PictureOfAnotherSizeIsScaledToTheTrack) {
  testsupport::TempDir folder;
  fs::path file = folder / "scaled.mov";
  ASSERT_TRUE(WriteMovie(file, {"png", 100}, 25, 4, 80, 60, 160, 120));
  auto info = StreamInfo(file);
  EXPECT_EQ(info["width"], "80");
  EXPECT_EQ(info["height"], "60");
  double difference = PatternDifference(file, 80, 60, 4);
  EXPECT_TRUE(difference >= 0 && difference < 4) << "mean difference " << difference;
}

TEST(MovieWriter, OfferedCodecsStartWithH264) {
  auto codecs = platform::OfferedCodecs();
  ASSERT_FALSE(codecs.empty());
  EXPECT_EQ(codecs.front().id, "h264");
  std::vector<std::string> ids;
  for (const auto& codec : codecs) ids.push_back(codec.id);
  // This FFmpeg has every one of them.
  EXPECT_EQ(ids, (std::vector<std::string>{"h264", "prores", "mjpeg", "png", "qtrle"}));
}

// --- whatever ends the render leaves a playable file -----------------------------------------

TEST(MovieWriter, ExceptionInTheMiddleStillLeavesAPlayableMovie) {
  for (bool trackFirst : {true, false}) {
    SCOPED_TRACE(trackFirst ? "track destroyed first" : "movie destroyed first");
    testsupport::TempDir folder;
    fs::path file = folder / "kovrel_output.mov";
    try {
      // Locals go in reverse order: a track made before the movie outlives it while unwinding.
      std::unique_ptr<QTPictureMovieTrackMBS> before;
      if (!trackFirst) before = std::make_unique<QTPictureMovieTrackMBS>();
      EditableMoviePtr movie = FolderItem(file).CreateMovie();
      ASSERT_TRUE(movie);
      movie->SetTimeScale(2500);
      std::unique_ptr<QTPictureMovieTrackMBS> after;
      if (trackFirst) after = std::make_unique<QTPictureMovieTrackMBS>();
      QTPictureMovieTrackMBS& track = trackFirst ? *after : *before;
      track.FrameDuration = 0.04;
      ASSERT_TRUE(track.CreateTrack(*movie, 64, 48));
      for (int k = 0; k < 20; ++k) {
        if (k == 13) throw std::runtime_error("NilObjectException");
        track.AddPicture(*PatternPicture(64, 48, k));
      }
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(testsupport::FfprobeFrameTimes(file).size(), 13u);
    EXPECT_EQ(StreamInfo(file)["codec_name"], "h264");
    EXPECT_FALSE(Has(TopLevelBoxes(file), "moof"));
  }
}

TEST(MovieWriter, KilledWhileWritingKeepsAllButTheLastSecond) {
  testsupport::TempDir folder;
  fs::path file = folder / "kovrel_output.mov";
  EditableMoviePtr movie = FolderItem(file).CreateMovie();
  ASSERT_TRUE(movie);
  movie->SetTimeScale(2500);
  QTPictureMovieTrackMBS track;
  track.Settings() = {"mjpeg", 50};  // no lookahead: only frame threads hold pictures back
  track.FrameDuration = 0.04;
  ASSERT_TRUE(track.CreateTrack(*movie, 64, 48));
  const int frames = 100;
  for (int k = 0; k < frames; ++k) track.AddPicture(*PatternPicture(64, 48, k));
  // What a killed process leaves: the file as it is on disk while the track is open.
  fs::path snapshot = folder / "snapshot.mov";
  fs::copy_file(file, snapshot);
  track.CloseTrack();
  movie->Close();

  EXPECT_TRUE(Has(TopLevelBoxes(snapshot), "moof"));
  auto times = testsupport::FfprobeFrameTimes(snapshot);
  // Less than a second (25 frames): the open fragment, the queue and the encoder's threads.
  EXPECT_GE(int(times.size()), frames - 25);
  EXPECT_LE(int(times.size()), frames);
  for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], k * 0.04, 1e-6) << "frame " << k;
  EXPECT_EQ(PacketTimes(file).size(), std::size_t(frames));
}

// A write that fails (at the kernel's file size limit) ends the track: later pictures are
// refused, closing says so with the system's reason, and the file is cut back to its last whole
// fragment, so every sample in it decodes.
TEST(MovieWriter, AFailedWriteIsReportedAndLeavesOnlyWholeSamples) {
  for (const std::string codec : {"mjpeg", "h264"}) {
    SCOPED_TRACE(codec);
    testsupport::TempDir folder;
    fs::path file = folder / "kovrel_output.mov";
    EditableMoviePtr movie = FolderItem(file).CreateMovie();
    ASSERT_TRUE(movie);
    movie->SetTimeScale(2500);
    QTPictureMovieTrackMBS track;
    track.Settings() = {codec, 90};
    track.FrameDuration = 0.04;
    int accepted = 0;
    {
      testsupport::FileSizeLimit limit(60 * 1024);
      ASSERT_TRUE(track.CreateTrack(*movie, 320, 240));
      for (int k = 0; k < 400 && track.AddPicture(*PatternPicture(320, 240, k)); ++k) ++accepted;
      track.CloseTrack();
      EXPECT_FALSE(movie->Close());
    }
    EXPECT_LT(accepted, 400);
    const auto failure = movie->WriteFailure();
    EXPECT_TRUE(failure.failed);
    EXPECT_TRUE(failure.samplesLost);
    EXPECT_EQ(failure.reason, "File too large");
    const int64_t kept = movie->FramesOnDisk();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, accepted);
    EXPECT_EQ(testsupport::FfprobeFrameTimes(file).size(), std::size_t(kept));
    EXPECT_EQ(PacketTimes(file).size(), std::size_t(kept));
  }
}

// --- creation, refusals, the hidden render mode's reopening --------------------------------

TEST(MovieWriter, CreateMovieMakesTheEmptyFileAtOnceAndFailsWithoutAFolder) {
  testsupport::TempDir folder;
  EXPECT_FALSE(FolderItem(folder / "missing" / "kovrel_output.mov").CreateMovie());
  EXPECT_FALSE(FolderItem(folder.Path()).CreateMovie());  // a folder is no file
  fs::path file = folder / "kovrel_output.mov";
  auto movie = FolderItem(file).CreateMovie();
  ASSERT_TRUE(movie);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST(MovieWriter, CreateTrackRefusesBadSizesAndRatesAndThenIgnoresPictures) {
  struct Case {
    const char* what;
    int width, height, timeScale;
    double frameDuration;
  };
  const Case cases[] = {
      {"zero width", 0, 48, 2500, 0.04},      {"negative height", 64, -1, 2500, 0.04},
      {"zero duration", 64, 48, 2500, 0},     {"negative duration", 64, 48, 2500, -0.04},
      {"NaN duration", 64, 48, 2500, NAN},    {"infinite duration", 64, 48, 2500, INFINITY},
      {"zero time scale", 64, 48, 0, 0.04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir folder;
    fs::path file = folder / "out.mov";
    auto movie = FolderItem(file).CreateMovie();
    ASSERT_TRUE(movie);
    movie->SetTimeScale(c.timeScale);
    QTPictureMovieTrackMBS track;
    track.FrameDuration = c.frameDuration;
    EXPECT_FALSE(track.CreateTrack(*movie, c.width, c.height));
    track.AddPicture(*PatternPicture(64, 48, 0));
    EXPECT_EQ(track.FramesAdded(), 0);
    track.CloseTrack();
    movie->Close();
    EXPECT_EQ(fs::file_size(file), 0u);
  }
}

TEST(MovieWriter, HiddenModeReopensTheOneFrameMovieAndFlattensIt) {
  testsupport::TempDir folder;
  fs::path file = folder / "kovrel_output.mov";
  const int width = 640, height = 480;
  QTPictureMovieTrackMBS track;
  {
    auto movie = FolderItem(file).CreateMovie();
    ASSERT_TRUE(movie);
    movie->SetTimeScale(2997);
    track.FrameDuration = 1 / 29.97;
    ASSERT_TRUE(track.CreateTrack(*movie, width, height));
    EXPECT_EQ(movie->TrackCountMBS(), 1);
    Picture black(width, height);
    track.AddPicture(black);
    track.CloseTrack();
    EXPECT_TRUE(movie->CommitChanges());
  }
  auto reopened = FolderItem(file).OpenEditableMovie();
  ASSERT_TRUE(reopened);
  ASSERT_EQ(reopened->TrackCountMBS(), 1);
  auto videoTrack = reopened->GetTrackIndexMBS(1);
  ASSERT_TRUE(videoTrack);
  EXPECT_EQ(videoTrack->Width(), width);
  EXPECT_FALSE(reopened->GetTrackIndexMBS(2));

  // Adding to the closed track does nothing.
  track.AddPicture(Picture(width, height));
  EXPECT_EQ(track.FramesAdded(), 1);

  FolderItem temporary(folder / "temptemp");
  ASSERT_TRUE(reopened->Flatten(temporary, false, false, true));
  reopened->SetSaveOnClose(true);
  reopened.reset();
  EXPECT_EQ(PacketTimes(folder / "temptemp"), (std::vector<PacketTime>{{0, 100}}));
  EXPECT_EQ(PacketTimes(file), (std::vector<PacketTime>{{0, 100}}));
  EXPECT_FALSE(Has(TopLevelBoxes(folder / "temptemp"), "moof"));
}

TEST(MovieWriter, OpenEditableMovieGivesNoneForWhatIsNoMovie) {
  testsupport::TempDir folder;
  std::ofstream(folder / "notes.txt") << "no movie here\n";
  std::ofstream(folder / "data.mov") << "garbage that is no movie at all";
  std::ofstream(folder / "empty.mov");
  for (const char* name : {"notes.txt", "data.mov", "empty.mov", "missing.mov"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(FolderItem(folder / name).OpenEditableMovie());
  }
}

// --- the compression settings dialog -----------------------------------------------------

class ScriptedDialogsInstalled : public ::testing::Test {
protected:
  void SetUp() override {
    auto dialogs = std::make_unique<platform::ScriptedDialogs>();
    scripted_ = dialogs.get();
    previous_ = platform::SetDialogs(std::move(dialogs));
  }
  void TearDown() override { platform::SetDialogs(std::move(previous_)); }
  platform::ScriptedDialogs* scripted_ = nullptr;
  std::unique_ptr<platform::Dialogs> previous_;
};

TEST_F(ScriptedDialogsInstalled, CancelledDialogKeepsTheSettingsConfirmedOneChangesThem) {
  QTPictureMovieTrackMBS track;
  Picture preview(64, 48);
  EXPECT_FALSE(track.RequestSettingsDialog(&preview));  // an empty script cancels
  EXPECT_EQ(track.Settings().codec, "h264");
  EXPECT_EQ(track.Settings().quality, 75);
  ASSERT_EQ(scripted_->shown.size(), 1u);
  EXPECT_EQ(scripted_->shown[0].kind, "compression");

  scripted_->compressionAnswers.push_back(CompressionSettings{"qtrle", 100});
  EXPECT_TRUE(track.RequestSettingsDialog(&preview));
  testsupport::TempDir folder;
  fs::path file = folder / "chosen.mov";
  auto movie = FolderItem(file).CreateMovie();
  movie->SetTimeScale(2500);
  track.FrameDuration = 0.04;
  ASSERT_TRUE(track.CreateTrack(*movie, 64, 48));
  track.AddPicture(preview);
  track.CloseTrack();
  movie->Close();
  EXPECT_EQ(StreamInfo(file)["codec_name"], "qtrle");
}

}  // namespace
