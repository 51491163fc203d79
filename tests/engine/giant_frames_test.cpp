// Movies with giant frames: what the layer keeps of them is bounded in bytes. A tiny GIF whose
// header claims an 11000 x 11000 screen, an 8192 x 8192 H.264 movie and a movie of the largest
// 32-bit frames that open are each dropped and shown, opened and read, or rendered at 64 x 48,
// one use a test, in a child process whose peak memory is measured from outside; clips beside a
// movie that does not open still render.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <iostream>
#include <iterator>

#include "platform/media/movie.h"
#include "app/window1_qt.h"
#include "platform/ui/controls_qt.h"
#include "tests/engine/render_fixture.h"
#include "tests/support/shared_fixtures.h"

namespace {

namespace fs = std::filesystem;

constexpr char kChildFile[] = "KOVREL_GIANT_FRAMES_FILE";
constexpr char kChildUse[] = "KOVREL_GIANT_FRAMES_USE";
// What dropping, showing, reading or rendering one movie may take at its peak, the whole test
// program included.
constexpr double kPeakMegabytes = 1536;

// Each of its decoded frames would be 484 MB of 32-bit pixels, from a file of a few kilobytes.
bool MakeGiantGif(const fs::path& file) { return testsupport::MakeGifClaimingScreen(file, 11000, 11000); }

// The giant movies are made once per build tree and only read: every use shares them.
fs::path HugeH264() {
  return testsupport::SharedFfmpegFile({"-f", "lavfi", "-i", "color=c=gray:s=8192x8192:r=25", "-frames:v", "3",
                                        "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"},
                                       ".mp4");
}

// The largest frame a movie may have: 8192 x 8192 of 32-bit pixels.
fs::path LargestPng() {
  return testsupport::SharedFfmpegFile({"-f", "lavfi", "-i", "color=c=gray:s=8192x8192:r=25", "-frames:v", "3",
                                        "-pix_fmt", "rgba", "-c:v", "png"},
                                       ".mov");
}

// Runs this test program again for the child's test alone, using `file` as `use` says.
testsupport::TestsInChild RunChild(const fs::path& file, const std::string& use) {
  return testsupport::RunTestsInChild("GiantFramesChild.*", [&] {
    setenv(kChildFile, file.c_str(), 1);
    setenv(kChildUse, use.c_str(), 1);
  });
}

enum class Giant { kGif, kHugeH264, kLargestPng };

struct GiantUse {
  const char* name;
  Giant movie;
  const char* use;
};

class GiantFrames : public ::testing::TestWithParam<GiantUse> {};

// One use a test, so that ctest runs them side by side; each child's peak is its own.
TEST_P(GiantFrames, EveryUseOfAGiantMovieStaysWithinItsPeakMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory and quarantine are no measure of a peak, which is this
  // test's point: it neither makes its movies nor starts its children there.
  GTEST_SKIP() << "a peak memory is measured only without the sanitizers";
#endif
  const GiantUse& c = GetParam();
  testsupport::TempDir dir;
  fs::path file;
  switch (c.movie) {
    case Giant::kGif:
      file = dir / "giant.gif";
      ASSERT_TRUE(MakeGiantGif(file));
      break;
    case Giant::kHugeH264: file = HugeH264(); break;
    case Giant::kLargestPng: file = LargestPng(); break;
  }
  ASSERT_FALSE(file.empty()) << "the ffmpeg CLI could not make the movie";
  const auto run = RunChild(file, c.use);
  std::cout << c.name << ": peak " << run.peakMegabytes << " MB\n";
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_LE(run.peakMegabytes, kPeakMegabytes);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, GiantFrames,
    ::testing::Values(GiantUse{"gif_drop", Giant::kGif, "drop"}, GiantUse{"gif_read", Giant::kGif, "read"},
                      GiantUse{"gif_render", Giant::kGif, "render"}, GiantUse{"huge_read", Giant::kHugeH264, "read"},
                      GiantUse{"huge_render", Giant::kHugeH264, "render"},
                      GiantUse{"largest_drop", Giant::kLargestPng, "drop"},
                      GiantUse{"largest_read", Giant::kLargestPng, "read"},
                      GiantUse{"largest_render", Giant::kLargestPng, "render"}),
    [](const auto& info) { return std::string(info.param.name); });

// A frame of 11000 x 11000 does not fit the layer's bound: that movie does not open, and the
// clips around it render as they would without it.
TEST_F(RenderTest, AGiantGifDoesNotOpenAndTheClipsBesideItRender) {
  const fs::path gif = clips / "giant.gif";
  ASSERT_TRUE(MakeGiantGif(gif));
  EXPECT_FALSE(platform::Movie::Open(gif));
  AddClip(MakeClip("a.mov", 200, 30));
  AddClip(gif);
  AddClip(MakeClip("c.mov", 40, 30));
  SetFields("25", "1", "0");
  Render();
  EXPECT_EQ(window->fft.size(), 2u) << "the giant clip leaves the list";
  EXPECT_EQ(Runs(Decode(), {{'a', 200}, {'c', 40}}), "a1-25 c1-25 a26-29 c26-29");
}

// The child's half: skipped unless started by the test above.
class GiantFramesChild : public RenderTest {
protected:
  // Drops the file on the main window, which shows it in the clip editor's player, and paints.
  void DropAndShow(const fs::path& file) {
    window->extensionsf().SetText("mov,mp4,gif");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QWidget& content = window->Internals().Content();
    content.show();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&content, &enter);
    QApplication::sendEvent(&content, &drop);
    EXPECT_EQ(window->fft.size(), 1u);
    platform::WidgetOf(window->qtp1())->grab();
  }

  // Opens the movie and reads every frame's picture and a pixel of it.
  static void OpenAndRead(const fs::path& file) {
    auto movie = platform::Movie::Open(file);
    if (!movie) return;
    for (int32_t time : movie->SampleTimes()) {
      auto picture = movie->MoviePictureFramesMBS(time);
      ASSERT_TRUE(picture);
      picture->Pixel(picture->Width() / 2, picture->Height() / 2);
    }
  }

  // Renders the file between two small clips at 64 x 48.
  void RenderBetweenClips(const fs::path& file) {
    AddClip(MakeClip("a.mov", 200, 30));
    AddClip(file);
    AddClip(MakeClip("c.mov", 40, 30));
    SetFields("25", "1", "0");
    Render();
    EXPECT_GT(Decode().frames, 0);
    EXPECT_TRUE(Messages().empty());
  }
};

TEST_F(GiantFramesChild, Use) {
  const char* file = std::getenv(kChildFile);
  const char* use = std::getenv(kChildUse);
  if (!file || !use) GTEST_SKIP() << "runs in the child of GiantFrames";
  const std::string how = use;
  if (how == "drop") DropAndShow(file);
  else if (how == "read") OpenAndRead(file);
  else if (how == "render") RenderBetweenClips(file);
  else FAIL() << "no such use: " << how;
}

}  // namespace
