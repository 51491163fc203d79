// The output size obeys the bound a movie's frame does, measured as FFmpeg measures it when the
// output is read back: an output past it is refused before anything is asked or written, with a
// message that gives the largest; the largest itself renders, through both renderers, with the
// earlier renderer's segments in it. A small bound keeps those renders cheap.
#include <sys/resource.h>

#include <optional>

#include "engine/module1.h"
#include "platform/media/frame_bound.h"
#include "tests/engine/render_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr char kClosingMessage[] = "I CAN'T BUILD THERE";
// The bound the small cases use: 128 x 128 pixels of 32 bits.
constexpr std::size_t kSmallBoundBytes = std::size_t(128) * 128 * 4;

std::string TooLarge(const std::string& size, const std::string& largest, const std::string& pixels) {
  return "The output size " + size + " is too large: the largest is " + largest + ", or another shape of at most " +
         pixels + " pixels with the width counted up to a multiple of 64. The render was not started.";
}

// The process's peak resident memory so far, in megabytes.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

struct RefusedCase {
  const char* name;
  std::string width, height;
  bool smallBound;
  bool earlier;  // the earlier renderer's hidden mode, which reopens the output to edit it
  std::string message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RenderOutputBoundTest : public RenderTest, public ::testing::WithParamInterface<RefusedCase> {
public:
  void TearDown() override {
    Module1::greedsoftensstones = true;
    RenderTest::TearDown();
  }
};

TEST_P(RenderOutputBoundTest, AnOutputPastTheBoundIsRefusedAndNothingIsWritten) {
  const RefusedCase& c = GetParam();
  std::optional<platform::LargestFrameBytesOverride> bound;
  if (c.smallBound) bound.emplace(kSmallBoundBytes);
  // The earlier renderer's hidden mode keeps only clips as wide as the output.
  AddClip(MakeClip("a.mov", 200, 10, 25, c.smallBound ? std::stoi(c.width) : 64, c.smallBound ? 64 : 48));
  SetFields("25", "1", "0", c.width, c.height);
  Module1::greedsoftensstones = !c.earlier;
  const double peakBefore = PeakMegabytes();
  if (c.earlier) RenderEarlier();
  else Render();
  EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
  EXPECT_EQ(Shown("folder"), 0);
  EXPECT_EQ(Shown("compression"), 0);
  EXPECT_TRUE(OutputNames().empty());
  // Not even the compression dialog's preview picture is made at that size (1 GB at 16384 x 16384).
  EXPECT_LT(PeakMegabytes() - peakBefore, 256);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderOutputBoundTest,
    ::testing::Values(
        RefusedCase{"OverOnlyByTheRoundedWidth", "8100", "8284", false, false,
                    TooLarge("8100 x 8284", "8192 x 8192", "67108864")},
        RefusedCase{"JustOver", "8192", "8193", false, false, TooLarge("8192 x 8193", "8192 x 8192", "67108864")},
        RefusedCase{"LargestSides", "16384", "16384", false, false,
                    TooLarge("16384 x 16384", "8192 x 8192", "67108864")},
        RefusedCase{"EarlierRenderer", "8100", "8284", false, true, TooLarge("8100 x 8284", "8192 x 8192", "67108864")},
        RefusedCase{"SmallBoundWider", "130", "128", true, false, TooLarge("130 x 128", "128 x 128", "16384")},
        RefusedCase{"SmallBoundRoundedWidth", "100", "164", true, false, TooLarge("100 x 164", "128 x 128", "16384")},
        RefusedCase{"SmallBoundEarlierRenderer", "130", "128", true, true, TooLarge("130 x 128", "128 x 128", "16384")}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest output, square or not, renders whole.
TEST_F(RenderTest, TheLargestOutputRenders) {
  const platform::LargestFrameBytesOverride bound(kSmallBoundBytes);
  AddClip(MakeClip("a.mov", 200, 10));
  const double peakBefore = PeakMegabytes();
  for (const auto& [width, height] : {std::pair{128, 128}, std::pair{64, 256}, std::pair{100, 128}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    SetFields("25", "1", "0", std::to_string(width), std::to_string(height));
    Render();
    EXPECT_TRUE(Messages().empty());
    const Decoded out = Decode();
    EXPECT_EQ(out.width, width);
    EXPECT_EQ(out.height, height);
    EXPECT_EQ(out.frames, 9);
    EXPECT_EQ(out.Pixel(8, width / 2, height / 2), ClipColor(200, 9));
    fs::remove(OutputFile());
  }
  EXPECT_LT(PeakMegabytes() - peakBefore, 256) << "three renders of 16384 pixels a frame";
}

// At the largest output the earlier renderer reopens its output and the segments it inserted are
// in both files.
TEST_F(RenderTest, TheLargestOutputKeepsTheEarlierRenderersSegments) {
  const platform::LargestFrameBytesOverride bound(kSmallBoundBytes);
  AddClip(MakeClip("a.mov", 200, 50, 25, 128, 128));
  AddClip(MakeClip("b.mov", 40, 50, 25, 128, 128));
  SetFields("25", "1", "0", "128", "128");
  Module1::greedsoftensstones = false;
  RenderEarlier();
  Module1::greedsoftensstones = true;
  EXPECT_EQ(Messages(), std::vector<std::string>{kClosingMessage});
  ASSERT_EQ(OutputNames(), (std::vector<std::string>{"kovrel_output the with.mov", "kovrel_output.mov"}));
  for (const char* name : {"kovrel_output.mov", "kovrel_output the with.mov"}) {
    SCOPED_TRACE(name);
    const Decoded out = Decode(name);
    EXPECT_EQ(out.width, 128);
    EXPECT_EQ(Runs(out, {{'a', 200}, {'b', 40}}), "a0-24 b0-24 a25-49 b25-49 ?");
  }
}

}  // namespace
