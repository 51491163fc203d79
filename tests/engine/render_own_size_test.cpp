// Clips larger than the output, rendered at their own size ("Scale Mov frames to output size"
// off): a crossfade draws only the top-left of each picture, and converts only that part of its
// frame, yet every output pixel is the one converting the whole frame gives, byte for byte; the
// clips waiting for their turns have them made ahead in the forms they are drawn in.
#include <sstream>
#include <string>
#include <vector>

#include "engine/module1.h"
#include "platform/media/picture.h"
#include "tests/engine/render_fixture.h"

namespace {

struct OwnSizeCase {
  std::string name;
  int sourceWidth, sourceHeight;
  std::string pixelFormat;  // the clips'
  int width, height;        // the output's
  bool fades;
  int columns;  // the most columns a picture may convert for a crossfade frame
  std::string colorspace = {};  // the clips' tag, as cameras write it; none: untagged
};
void PrintTo(const OwnSizeCase& c, std::ostream* os) { *os << c.name; }

class RenderOwnSizeTest : public RenderTest, public ::testing::WithParamInterface<OwnSizeCase> {
public:
  void TearDown() override {
    platform::SetRgbPicturesForTesting(false);
    RenderTest::TearDown();
  }

  // Lossless clips with noise in every plane, so that a chroma sample read from the wrong place,
  // or filtered against the region's edge instead of its neighbour, changes a pixel.
  void MakeClip(const std::string& name, int phase) {
    const OwnSizeCase& c = GetParam();
    const std::string t = "(N+" + std::to_string(phase) + ")/20";
    std::ostringstream source;
    source << "nullsrc=s=" << c.sourceWidth << "x" << c.sourceHeight
           << ":r=25,format=yuv444p,geq=lum='60+90*X/W+40*sin(2*PI*(Y/H+" << t << "))'"
           << ":cb='128+60*sin(2*PI*(X/W-" << t << "))':cr='128-60*cos(2*PI*(Y/H+X/W+" << t << "))'"
           << ",noise=alls=24:allf=t+u";
    std::vector<std::string> arguments = {"-f", "lavfi", "-i", source.str(), "-frames:v", "30", "-pix_fmt",
                                          c.pixelFormat, "-c:v", "ffv1"};
    if (!c.colorspace.empty()) arguments.insert(arguments.end(), {"-colorspace", c.colorspace});
    arguments.push_back((clips.Path() / name).string());
    ASSERT_TRUE(testsupport::Ffmpeg(arguments));
  }

  Decoded RenderMix(const std::string& name, bool rgbPictures) {
    const OwnSizeCase& c = GetParam();
    window = std::make_unique<Window1>();
    AddClip(clips.Path() / "a.mkv");
    AddClip(clips.Path() / "b.mkv");
    AddClip(clips.Path() / "c.mkv");
    SetFields("25", "1", c.fades ? "20" : "0", std::to_string(c.width), std::to_string(c.height));
    Module1::scalingbeforeaddtomov = false;
    platform::SetRgbPicturesForTesting(rgbPictures);
    Render("png");
    std::filesystem::rename(OutputFile(), OutputFile(name));
    return Decode(name);
  }
};

// The reference converts every picture whole as it is decoded (as pictures were made before
// frames were kept); crossfade frames then show its top-left, plain frames its whole, scaled by
// the writer.
TEST_P(RenderOwnSizeTest, ConvertsOnlyTheRegionAndGivesTheWholeConversionsPixels) {
  const OwnSizeCase& c = GetParam();
  MakeClip("a.mkv", 0);
  MakeClip("b.mkv", 7);
  MakeClip("c.mkv", 13);
  const uint64_t before = platform::PixelsConvertedFromFrames();
  const Decoded whole = RenderMix("whole.mov", true);
  const uint64_t wholePixels = platform::PixelsConvertedFromFrames() - before;
  const uint64_t takenBefore = platform::MadeFramesTaken();
  const Decoded region = RenderMix("region.mov", false);
  const uint64_t regionPixels = platform::PixelsConvertedFromFrames() - before - wholePixels;
  // The clips waiting for their turns have them made ahead, as the frames are drawn.
  EXPECT_GT(platform::MadeFramesTaken(), takenBefore);

  ASSERT_EQ(whole.width, c.width);
  ASSERT_EQ(whole.height, c.height);
  ASSERT_GE(whole.frames, 60);
  ASSERT_EQ(region.frames, whole.frames);
  ASSERT_EQ(region.width, whole.width);
  ASSERT_EQ(region.height, whole.height);
  std::size_t differ = 0, first = region.rgb.size();
  for (std::size_t i = 0; i < region.rgb.size(); ++i)
    if (region.rgb[i] != whole.rgb[i]) ++differ, first = std::min(first, i);
  const std::size_t frameBytes = std::size_t(c.width) * c.height * 3;
  EXPECT_EQ(differ, 0u) << "first in frame " << first / frameBytes << " at x " << first % frameBytes / 3 % c.width
                        << ", y " << first % frameBytes / 3 / c.width;

  // Each picture the reference converted is drawn at most once; drawn, it converts no more than
  // the output's rows and a margin, across the columns the case allows.
  const uint64_t pictures = wholePixels / (uint64_t(c.sourceWidth) * c.sourceHeight);
  ASSERT_GE(pictures, uint64_t(whole.frames));
  EXPECT_LE(regionPixels, pictures * uint64_t(c.columns) * uint64_t(c.height + 32));
  if (c.fades)
    EXPECT_GT(regionPixels, 0u);
  else
    EXPECT_EQ(regionPixels, 0u);  // plain frames go to the writer as their frames
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderOwnSizeTest,
    ::testing::Values(OwnSizeCase{"Yuv420", 320, 180, "yuv420p", 97, 61, true, 97 + 32},
                      OwnSizeCase{"Yuv420OddSource", 321, 181, "yuv420p", 96, 60, true, 321},
                      OwnSizeCase{"Yuv420OddHeightOnly", 320, 181, "yuv420p", 95, 59, true, 95 + 32},
                      OwnSizeCase{"Yuv422", 320, 180, "yuv422p", 101, 57, true, 101 + 32},
                      OwnSizeCase{"Yuv444", 320, 180, "yuv444p", 99, 55, true, 99 + 32},
                      OwnSizeCase{"Yuv420TenBit", 320, 180, "yuv420p10le", 97, 61, true, 97 + 32},
                      OwnSizeCase{"Yuv422TenBitOdd", 321, 180, "yuv422p10le", 81, 47, true, 321},
                      OwnSizeCase{"PlainFramesOnly", 320, 180, "yuv420p", 97, 61, false, 0},
                      // Written through 32-bit pixels, as the encoder reads colours as BT.601.
                      OwnSizeCase{"TaggedBt709", 320, 180, "yuv420p", 97, 61, true, 97 + 32, "bt709"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
