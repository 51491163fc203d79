// Long clip lists: more clips than open files render (movies keep their files open while
// descriptors last, the others read by path), and a render decodes each source frame about once.
#include <QTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "engine/module1.h"
#include "platform/media/frame_budget.h"
#include "platform/media/movie.h"
#include "platform/core/open_files.h"
#include "tests/engine/render_fixture.h"

namespace {

// The list of a user with 1,100 clips under the usual 1,024 files, at a ninth of the cost: the
// program reads its limit, so a lower one crosses it with fewer clips.
constexpr int kManyClips = 300;
constexpr rlim_t kFileLimit = 256;
constexpr int kFramesPerClip = 3;
constexpr char kChildFolder[] = "KOVREL_MANY_CLIPS_FOLDER";

// Clip i's frames carry i in their colour: 16 levels per channel, low digit in red.
std::string ClipNumberSource() {
  return "color=c=black:s=32x32:r=25,format=rgb24,"
         "geq=r='8+16*mod(floor(N/" + std::to_string(kFramesPerClip) + ")\\,16)'"
         ":g='8+16*mod(floor(N/" + std::to_string(16 * kFramesPerClip) + ")\\,16)'"
         ":b='8+16*floor(N/" + std::to_string(256 * kFramesPerClip) + ")'";
}

int ClipNumberOf(const std::array<int, 3>& rgb) {
  auto digit = [](int level) { return int(std::lround((level - 8) / 16.0)); };
  return digit(rgb[0]) + 16 * digit(rgb[1]) + 256 * digit(rgb[2]);
}

// One ffmpeg run cut into numbered files of kFramesPerClip frames each.
bool MakeManyClips(const std::filesystem::path& folder) {
  std::ostringstream cuts;
  for (int i = 1; i < kManyClips; ++i) cuts << (i > 1 ? "," : "") << i * kFramesPerClip;
  return testsupport::Ffmpeg({"-f", "lavfi", "-i", ClipNumberSource(), "-frames:v",
                              std::to_string(kManyClips * kFramesPerClip), "-c:v", "png", "-f", "segment",
                              "-segment_format", "mov", "-segment_frames", cuts.str(), "-reset_timestamps", "1",
                              (folder / "clip%04d.mov").string()});
}

// Runs this test program again, limited to `limit` open files (hard limit too, so nothing can
// raise it), for the one test named.
int RunLimitedChild(const std::string& test, const std::filesystem::path& folder, rlim_t limit) {
  return testsupport::RunTestsInChild(test, [&] {
           rlimit files{};
           getrlimit(RLIMIT_NOFILE, &files);
           files.rlim_cur = files.rlim_max = std::min(limit, files.rlim_max);
           if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(3);
           setenv(kChildFolder, folder.c_str(), 1);
         }).exitCode;
}

TEST(RenderManyClips, MoreClipsThanOpenFilesRenderUnderTheLimit) {
  testsupport::TempDir folder;
  ASSERT_TRUE(MakeManyClips(folder.Path()));
  EXPECT_EQ(RunLimitedChild("RenderManyClipsChild.*", folder.Path(), kFileLimit), 0);
}

// The child's half: skipped unless started by the test above.
class RenderManyClipsChild : public RenderTest {};

TEST_F(RenderManyClipsChild, EveryClipKeptAndShown) {
  const char* folder = std::getenv(kChildFolder);
  if (!folder) GTEST_SKIP() << "runs in the child of RenderManyClips";
  for (int i = 0; i < kManyClips; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "clip%04d.mov", i);
    AddClip(std::filesystem::path(folder) / name);
  }
  SetFields("25", "0.04", "0", "32", "32");
  int mostKept = 0;
  QTimer watch;  // fires at the render's background-task passes
  QObject::connect(&watch, &QTimer::timeout, [&] { mostKept = std::max(mostKept, platform::KeptFileCount()); });
  watch.start(0);
  Render();
  watch.stop();
  EXPECT_EQ(window->fft.size(), std::size_t(kManyClips)) << "no clip removed";
  // Most clips keep their file while the render runs; those past the limit read by path and
  // still show.
  EXPECT_GT(mostKept, int(kFileLimit) / 2);
  EXPECT_LT(mostKept, kManyClips);
  EXPECT_EQ(platform::KeptFileCount(), 0) << "every file let go once the render ended";
  auto out = Decode();
  std::set<int> shown;
  for (int n = 0; n < out.frames; ++n) shown.insert(ClipNumberOf(out.Pixel(n, 16, 16)));
  for (int i = 0; i < kManyClips; ++i) EXPECT_TRUE(shown.count(i)) << "clip " << i << " not in the output";
  EXPECT_TRUE(Messages().empty());
}

// Four H.264 clips with keyframes two seconds apart, one-second steps and crossfades: the
// outgoing clip's fade frames are the first frames of its next turn, and a clip's last turn
// starts before them; each frame is decoded once, whatever its size. 4K frames of ten bits scaled
// down are kept at the output size, and the waiting clips keep their decoders in the room a
// render into a larger output leaves them (a decoder lost costs up to 49 decodes). Frames drawn
// at their own size are kept as the clip's next turn draws them, a crossfade's part or whole.
// Ten-bit frames of the output's size are kept converted to its 8-bit form, at half their bytes.
struct DecodeOnceCase {
  const char* name;
  int width, height;
  const char* pixelFormat;
  int clipFrames, leastOutputFrames;
  const char* slices;  // as cameras cut large frames, so that their decoding shares the cores
  std::size_t budgetMb;  // 0: the program's own
  double mostPerFrame;
  bool scaled = true;  // else drawn at their own size
  bool intoTheirSize = false;  // into an output of the clips' size, else of 64 x 48
};

class RenderDecodeOnceTest : public RenderTest, public ::testing::WithParamInterface<DecodeOnceCase> {
protected:
  void TearDown() override {
    Module1::scalingbeforeaddtomov = false;
    platform::SetFrameBudgetForTesting(0);
    RenderTest::TearDown();
  }
};

TEST_P(RenderDecodeOnceTest, AboutOneDecodedFramePerOutputFrame) {
  const DecodeOnceCase& c = GetParam();
  for (int i = 0; i < 4; ++i) {
    auto file = clips.Path() / ("c" + std::to_string(i) + ".mp4");
    ASSERT_TRUE(testsupport::MakeNumberedClip(file, c.width, c.height, 25, c.clipFrames, 40 + 50 * i,
                                              {"-c:v", "libx264", "-preset", "ultrafast", "-g", "50", "-slices",
                                               c.slices, "-pix_fmt", c.pixelFormat}));
    AddClip(file);
  }
  if (c.intoTheirSize) SetFields("25", "1", "25", std::to_string(c.width), std::to_string(c.height));
  else SetFields("25", "1", "25");
  Module1::scalingbeforeaddtomov = c.scaled;  // into the 64 x 48 output
  platform::SetFrameBudgetForTesting(c.budgetMb << 20);
  const uint64_t before = platform::FramesDecoded();
  Render();
  const auto out = Decode();
  ASSERT_GT(out.frames, c.leastOutputFrames);
  const double perFrame = double(platform::FramesDecoded() - before) / out.frames;
  EXPECT_LT(perFrame, c.mostPerFrame) << "decoded " << platform::FramesDecoded() - before << " for " << out.frames;
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, RenderDecodeOnceTest,
                         ::testing::Values(DecodeOnceCase{"Small8Bit", 64, 48, "yuv420p", 150, 400, "1", 0, 1.3},
                                           // 1.002 on a quiet machine and on a loaded one; 1.14 when
                                           // the last turns decoded their first frames again, 1.48
                                           // when a waiting clip lost its decoder.
                                           DecodeOnceCase{"FourK10Bit", 3840, 2160, "yuv420p10le", 250, 700, "4", 768, 1.1},
                                           // 1.005 in a budget of a few frames; 1.46 when a turn
                                           // decoded again what the one before showed.
                                           DecodeOnceCase{"OwnSize", 640, 360, "yuv420p", 150, 400, "1", 8, 1.1, false},
                                           // Frames of ten bits at the output's size are converted
                                           // once, and the frames the clip's next turn shows again
                                           // kept in the output's form, in a budget of a few frames:
                                           // 1.23 when a last turn decoded them again.
                                           DecodeOnceCase{"OutputSize10Bit", 640, 360, "yuv420p10le", 150, 400, "1",
                                                          48, 1.1, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
