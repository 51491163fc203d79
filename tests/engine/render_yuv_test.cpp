// Movie frames kept in their own form (YUV) through the frame loop give the pictures the 32-bit
// path gives: plain, scaled, adjusted and solid-colour clips, and every kind of crossfade
// between them, rendered both ways and compared pixel by pixel.
#include <cstdlib>
#include <sstream>

#include "engine/module1.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture.h"
#include "tests/engine/render_fixture.h"

namespace {

struct OutputCase {
  std::string codec;
  int tolerance;     // levels per channel
  bool takesYuv;     // the codec's own pixel format is the clips' 4:2:0
};
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.codec; }

class RenderYuvTest : public RenderTest, public ::testing::WithParamInterface<OutputCase> {
public:
  void TearDown() override {
    platform::SetRgbPicturesForTesting(false);
    RenderTest::TearDown();
  }

  // H.264 4:2:0 clips as cameras give them, of colours changing from frame to frame; b is
  // larger than the output and gets scaled. The colours stay inside what 4:2:0 holds without
  // clipping a channel: a clipped channel would make a mix of the planes differ from a mix of
  // the converted pixels by more than rounding.
  void MakeClip(const std::string& name, int red, int width, int height) {
    std::ostringstream source;
    source << "color=c=black:s=" << width << "x" << height << ":r=25,format=rgb24,geq=r='" << red
           << "':g='40+N*4':b='200-N*3'";
    ASSERT_TRUE(testsupport::Ffmpeg({"-f", "lavfi", "-i", source.str(), "-frames:v", "45", "-c:v", "libx264",
                                     "-qp", "0", "-pix_fmt", "yuv420p", (clips.Path() / name).string()}));
  }
  void MakeClips() {
    MakeClip("a.mp4", 200, 64, 48);
    MakeClip("b.mp4", 100, 96, 72);
    MakeClip("c.mp4", 60, 64, 48);
    MakeClip("d.mp4", 150, 64, 48);
    MakeClip("s.mp4", 10, 64, 48);
  }

  // a, b (scaled), c (brighter), a solid colour, d; the second turn crossfades d into a, a
  // into b, b into c, c into the colour and the colour into d.
  Decoded RenderMix(const std::string& name) {
    window = std::make_unique<Window1>();
    AddClip(clips.Path() / "a.mp4");
    AddClip(clips.Path() / "b.mp4");
    AddClip(clips.Path() / "c.mp4")->brightness = 20;
    auto solid = AddClip(clips.Path() / "s.mp4");
    solid->hasSolidColorNo = true;
    solid->solidColor_bath = platform::RGB(10, 220, 30);
    AddClip(clips.Path() / "d.mp4");
    SetFields("25", "1", "40");
    Module1::scalingbeforeaddtomov = true;
    Render(GetParam().codec);
    std::filesystem::rename(OutputFile(), OutputFile(name));
    return Decode(name);
  }
};

TEST_P(RenderYuvTest, FramesKeptInYuvGiveThePicturesOfTheRgbPath) {
  MakeClips();
  platform::SetRgbPicturesForTesting(true);
  const uint64_t before = platform::FramesEncodedUnconverted();
  const Decoded rgb = RenderMix("rgb.mov");
  const uint64_t afterRgb = platform::FramesEncodedUnconverted();
  platform::SetRgbPicturesForTesting(false);
  const Decoded yuv = RenderMix("yuv.mov");
  const uint64_t unconverted = platform::FramesEncodedUnconverted() - afterRgb;
  EXPECT_EQ(afterRgb, before);
  // The plain and scaled clips (three of five), and fades between them, skip every conversion.
  if (GetParam().takesYuv)
    EXPECT_GT(unconverted, uint64_t(yuv.frames) / 3);
  else
    EXPECT_EQ(unconverted, 0u);
  ASSERT_GE(rgb.frames, 150);
  ASSERT_EQ(yuv.frames, rgb.frames);
  ASSERT_EQ(yuv.rgb.size(), rgb.rgb.size());
  int worst = 0, worstFrame = -1;
  for (std::size_t i = 0; i < rgb.rgb.size(); ++i) {
    const int difference = std::abs(int(yuv.rgb[i]) - int(rgb.rgb[i]));
    if (difference > worst) worst = difference, worstFrame = int(i / (std::size_t(rgb.width) * rgb.height * 3));
  }
  EXPECT_LE(worst, GetParam().tolerance) << "in frame " << worstFrame;
}

// PNG keeps the pictures exactly. H.264 frames go to the encoder as they are: its lossy coding
// of two slightly different inputs adds its own few levels.
INSTANTIATE_TEST_SUITE_P(Codecs, RenderYuvTest,
                         ::testing::Values(OutputCase{"png", 2, false}, OutputCase{"h264", 6, true}),
                         [](const auto& info) { return info.param.codec; });

}  // namespace
