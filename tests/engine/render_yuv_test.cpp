// Movie frames kept in their own form (YUV) through the frame loop give the pictures the 32-bit
// path gives: plain, scaled, adjusted and solid-colour clips, and every kind of crossfade
// between them, rendered both ways and compared pixel by pixel; then detailed clips at odd
// sizes, scaled in the frame loop or by the writer.
#include <cstdlib>
#include <sstream>

#include "engine/module1.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture.h"
#include "tests/engine/render_fixture.h"

namespace {

// Every pixel of every frame within `tolerance` levels per channel; the worst one is named.
void ExpectSamePictures(const RenderTest::Decoded& yuv, const RenderTest::Decoded& rgb, int tolerance) {
  ASSERT_EQ(yuv.frames, rgb.frames);
  ASSERT_EQ(yuv.width, rgb.width);
  ASSERT_EQ(yuv.height, rgb.height);
  ASSERT_EQ(yuv.rgb.size(), rgb.rgb.size());
  int worst = 0;
  std::size_t worstAt = 0;
  for (std::size_t i = 0; i < rgb.rgb.size(); ++i) {
    const int difference = std::abs(int(yuv.rgb[i]) - int(rgb.rgb[i]));
    if (difference > worst) worst = difference, worstAt = i;
  }
  const std::size_t pixel = worstAt / 3, frameSize = std::size_t(rgb.width) * rgb.height;
  EXPECT_LE(worst, tolerance) << "in frame " << pixel / frameSize << " at x " << pixel % frameSize % rgb.width
                              << ", y " << pixel % frameSize / rgb.width << ": " << int(yuv.rgb[worstAt])
                              << " for " << int(rgb.rgb[worstAt]);
}

struct OutputCase {
  std::string codec;
  int tolerance;          // levels per channel
  bool takesYuv;          // the codec's own pixel format is the clips' 4:2:0
  std::string scaledClip;  // the pixel format of the clip that is scaled
  bool writerScales = false;  // the clip is scaled by the writer, not in the frame loop
  bool atOutputSize = false;  // the clip is of the output's size, scaling off: converted, not scaled
};
void PrintTo(const OutputCase& c, std::ostream* os) {
  *os << c.codec << " " << c.scaledClip << (c.writerScales ? " scaled by the writer" : "");
}

class RenderYuvTest : public RenderTest, public ::testing::WithParamInterface<OutputCase> {
public:
  void TearDown() override {
    platform::SetRgbPicturesForTesting(false);
    RenderTest::TearDown();
  }

  // H.264 4:2:0 clips as cameras give them, of colours changing from frame to frame; b is
  // larger than the output and gets scaled, and may have 10-bit samples. The colours stay inside
  // what 4:2:0 holds without clipping a channel: a clipped channel would make a mix of the planes
  // differ from a mix of the converted pixels by more than rounding.
  void MakeClip(const std::string& name, int red, int width, int height, const std::string& format = "yuv420p") {
    std::ostringstream source;
    source << "color=c=black:s=" << width << "x" << height << ":r=25,format=rgb24,geq=r='" << red
           << "':g='40+N*4':b='200-N*3'";
    ASSERT_TRUE(testsupport::Ffmpeg({"-f", "lavfi", "-i", source.str(), "-frames:v", "45", "-c:v", "libx264",
                                     "-qp", "0", "-pix_fmt", format, (clips.Path() / name).string()}));
  }
  void MakeClips() {
    MakeClip("a.mp4", 200, 64, 48);
    const bool atOutputSize = GetParam().atOutputSize;
    MakeClip("b.mp4", 100, atOutputSize ? 64 : 96, atOutputSize ? 48 : 72, GetParam().scaledClip);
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
    Module1::scalingbeforeaddtomov = !GetParam().writerScales && !GetParam().atOutputSize;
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
  // The plain and scaled clips (three of five), and fades between them, skip every conversion:
  // 119 of 225 frames, 74 when the 10-bit clip's are converted. Scaled by the writer, the fades
  // with that clip are drawn at its own size in 32 bits: 103, and 74 when its plain frames are.
  const uint64_t least = GetParam().writerScales ? uint64_t(yuv.frames) * 2 / 5 : uint64_t(yuv.frames) / 2;
  if (GetParam().takesYuv)
    EXPECT_GT(unconverted, least);
  else
    EXPECT_EQ(unconverted, 0u);
  ASSERT_GE(rgb.frames, 150);
  ExpectSamePictures(yuv, rgb, GetParam().tolerance);
}

// PNG keeps the pictures exactly. H.264 frames go to the encoder as they are: its lossy coding
// of two slightly different inputs adds its own few levels. A 10-bit clip is scaled into 8-bit
// planes, to crossfade and encode as the others do: its samples are rounded to 8 bits before
// they are converted to RGB, a level more.
INSTANTIATE_TEST_SUITE_P(Codecs, RenderYuvTest,
                         ::testing::Values(OutputCase{"png", 2, false, "yuv420p"}, OutputCase{"h264", 6, true, "yuv420p"},
                                           OutputCase{"png", 3, false, "yuv420p10le"},
                                           OutputCase{"h264", 6, true, "yuv420p10le"},
                                           OutputCase{"h264", 6, true, "yuv420p10le", true},
                                           OutputCase{"h264", 6, true, "yuv420p10le", false, true}),
                         [](const auto& info) {
                           const char* tenBit = info.param.atOutputSize ? "TenBitAtOutputSize" : "TenBitScaled";
                           return info.param.codec + (info.param.scaledClip == "yuv420p" ? "" : tenBit) +
                                  (info.param.writerScales ? "ByTheWriter" : "");
                         });

}  // namespace

namespace {

enum class Samples { Yuv420, Rgb24 };
enum class Scaling { InTheLoop, ByTheWriter };

struct OddSizeCase {
  int sourceWidth, sourceHeight;  // the clips'
  Samples samples;                // the clips'
  int width, height;              // the output's
  Scaling scaling;
  bool fades;
  // Levels per channel. Frames scaled or mixed in their planes are rounded to 8 bits once more
  // than the same pictures scaled or mixed in RGB, which moves a channel by up to 1.6 levels;
  // the two scaling filters differ by about another.
  int tolerance;
};
void PrintTo(const OddSizeCase& c, std::ostream* os) {
  *os << c.sourceWidth << "x" << c.sourceHeight << (c.samples == Samples::Rgb24 ? " RGB" : " 4:2:0") << " to "
      << c.width << "x" << c.height << (c.scaling == Scaling::ByTheWriter ? " by the writer" : " in the loop")
      << (c.fades ? " with fades" : "");
}

// At odd sizes a plane's last chroma sample stands for one column or row, not two: every step
// that scales, mixes or converts must read and write it where the plane's size says.
class RenderOddSizeTest : public RenderTest, public ::testing::WithParamInterface<OddSizeCase> {
public:
  void TearDown() override {
    platform::SetRgbPicturesForTesting(false);
    RenderTest::TearDown();
  }

  // Lossless clips at the case's size, made as 4:2:0 so that the last chroma samples hold what
  // the expressions give (RGB clips are converted from it). Slopes and waves moving from frame
  // to frame, in luma and both chroma planes, smooth enough for any scaling filter to agree
  // on, in a range that converts to RGB without clipping a channel.
  void MakeClip(const std::string& name, int phase) {
    const std::string t = "(N+" + std::to_string(phase) + ")/30";
    std::ostringstream source;
    source << "nullsrc=s=" << GetParam().sourceWidth << "x" << GetParam().sourceHeight
           << ":r=25,format=yuv420p,geq=lum='80+70*X/W+30*Y/H+15*sin(2*PI*(X/W+" << t << "))'"
           << ":cb='112+32*X/W+6*sin(2*PI*(Y/H-" << t << "))':cr='144-32*Y/H+6*cos(2*PI*(X/W+" << t << "))'";
    const bool rgb = GetParam().samples == Samples::Rgb24;
    ASSERT_TRUE(testsupport::Ffmpeg({"-f", "lavfi", "-i", source.str(), "-frames:v", "30", "-sws_flags",
                                     "bilinear+accurate_rnd+full_chroma_int", "-pix_fmt", rgb ? "rgb24" : "yuv420p",
                                     "-c:v", rgb ? "png" : "ffv1", (clips.Path() / name).string()}));
  }

  // Three clips, with fades between them or none, scaled to the output size.
  Decoded RenderMix(const std::string& name, bool rgbPictures, Scaling scaling) {
    window = std::make_unique<Window1>();
    AddClip(clips.Path() / "a.mkv");
    AddClip(clips.Path() / "b.mkv");
    AddClip(clips.Path() / "c.mkv");
    SetFields("25", "1", GetParam().fades ? "40" : "0", std::to_string(GetParam().width),
              std::to_string(GetParam().height));
    Module1::scalingbeforeaddtomov = scaling == Scaling::InTheLoop;
    platform::SetRgbPicturesForTesting(rgbPictures);
    Render("png");
    std::filesystem::rename(OutputFile(), OutputFile(name));
    return Decode(name);
  }
};

// The reference keeps every picture in 32-bit RGB and scales it in the frame loop.
TEST_P(RenderOddSizeTest, YuvFramesGiveTheRgbPictures) {
  MakeClip("a.mkv", 0);
  MakeClip("b.mkv", 11);
  MakeClip("c.mkv", 23);
  const Decoded rgb = RenderMix("rgb.mov", true, Scaling::InTheLoop);
  ASSERT_EQ(rgb.width, GetParam().width);
  ASSERT_EQ(rgb.height, GetParam().height);
  ASSERT_GE(rgb.frames, 60);
  ExpectSamePictures(RenderMix("yuv.mov", false, GetParam().scaling), rgb, GetParam().tolerance);
}

// The writer scales pictures of the clips' size, which fades would crop: its cases have none.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RenderOddSizeTest,
    ::testing::Values(OddSizeCase{161, 121, Samples::Yuv420, 64, 48, Scaling::ByTheWriter, false, 2},
                      OddSizeCase{161, 120, Samples::Yuv420, 80, 61, Scaling::ByTheWriter, false, 2},
                      OddSizeCase{160, 121, Samples::Yuv420, 81, 60, Scaling::ByTheWriter, false, 2},
                      OddSizeCase{161, 121, Samples::Yuv420, 65, 49, Scaling::InTheLoop, false, 4},
                      OddSizeCase{64, 48, Samples::Yuv420, 65, 49, Scaling::InTheLoop, false, 4},
                      OddSizeCase{160, 121, Samples::Yuv420, 81, 60, Scaling::InTheLoop, false, 4},
                      OddSizeCase{161, 121, Samples::Rgb24, 64, 48, Scaling::InTheLoop, false, 2},
                      OddSizeCase{161, 121, Samples::Yuv420, 161, 121, Scaling::InTheLoop, true, 3},
                      OddSizeCase{63, 47, Samples::Yuv420, 63, 47, Scaling::InTheLoop, true, 3}),
    [](const auto& info) {
      const OddSizeCase& c = info.param;
      return std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) +
             (c.samples == Samples::Rgb24 ? "Rgb" : "") + "to" + std::to_string(c.width) + "x" +
             std::to_string(c.height) + (c.scaling == Scaling::ByTheWriter ? "ByTheWriter" : "InTheLoop") +
             (c.fades ? "WithFades" : "");
    });

}  // namespace
