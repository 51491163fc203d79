#include <algorithm>

#include "app/done_window.h"
#include "engine/module1.h"
#include "platform/ui/events.h"
#include "tests/engine/render_fixture.h"
#include "tests/support/support.h"

namespace {

constexpr char kClosingMessage[] = "I CAN'T BUILD THERE";

class EarlierRendererTest : public RenderTest {
public:
  void TearDown() override {
    Module1::COMBIN00DOT29 = false;
    RenderTest::TearDown();
  }
};

// Fading 0 gives an endless fade factor: every frame is a plain frame, one source sample each,
// starting after the sample the clip start lands on.
TEST_F(EarlierRendererTest, PlainRunAlternatesClipsAndEndsWithItsMessage) {
  AddClip(MakeClip("a.mov", 200, 50));
  AddClip(MakeClip("b.mov", 40, 50));
  SetFields("25", "1", "0");
  window->processlabel().SetText("idle");
  RenderEarlier();
  auto out = Decode();
  EXPECT_EQ(Runs(out, {{'a', 200}, {'b', 40}}), "a1-25 b1-25 a26-49 b26-49");
  EXPECT_EQ(Messages(), std::vector<std::string>{kClosingMessage});
  EXPECT_EQ(window->processlabel().Text(), "idle");
  EXPECT_EQ(DoneWindowIfOpen(), nullptr);
}

struct ModeCase {
  const char* name;
  bool backwards;
  bool wholeClip;
  const char* runs;
};

class EarlierRendererModeTest : public EarlierRendererTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EarlierRendererModeTest, StepsStartWhereTheModeSays) {
  const auto& c = GetParam();
  AddClip(MakeClip("a.mov", 200, 50));
  SetFields("25", "0.5", "0");
  window->isaybackwards().SetValue(c.backwards);
  Module1::COMBIN00DOT29 = c.wholeClip;
  RenderEarlier();
  EXPECT_EQ(Runs(Decode(), {{'a', 200}}), c.runs);
  EXPECT_EQ(Messages(), std::vector<std::string>{kClosingMessage});
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EarlierRendererModeTest,
    ::testing::Values(// Steps of 12 frames; the third starts after sample 50 (2500), so frame 25 is never shown.
                      ModeCase{"Forward", false, false, "a1-24 a26-49"},
                      // Each start mirrored in the clip; the first one, at the end, plays from 0.
                      ModeCase{"Backwards", true, false, "a1-12 a38-49 a26-37 a13-24"},
                      ModeCase{"WholeClip", false, true, "a1-49"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EarlierRendererTest, ClipWithoutTrackOfOutputWidthIsRemovedSilently) {
  AddClip(MakeClip("a.mov", 200, 10));
  SetFields("25", "1", "0", "1024", "768");
  RenderEarlier();
  EXPECT_TRUE(window->fft.empty());
  EXPECT_EQ(Messages(), std::vector<std::string>{kClosingMessage});
  EXPECT_TRUE(std::filesystem::exists(OutputFile()));
}

TEST_F(EarlierRendererTest, CancelEndsAfterOneFrameAndStillShowsTheMessage) {
  AddClip(MakeClip("a.mov", 200, 50));
  AddClip(MakeClip("b.mov", 40, 50));
  SetFields("25", "1", "0");
  platform::SetCancelKeysHeldForTesting(true);
  RenderEarlier();
  EXPECT_EQ(Runs(Decode(), {{'a', 200}, {'b', 40}}), "a1");
  EXPECT_EQ(Messages(), std::vector<std::string>{kClosingMessage});
}

TEST_F(EarlierRendererTest, StopDuringSetUpShowsNoClosingMessage) {
  AddClip(MakeClip("a.mov", 200, 10));
  SetFields("25", "", "0");
  RenderEarlier();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Msgbox no lengths set to the fields as econds. stopping"});
  EXPECT_TRUE(OutputNames().empty());
}

// A crossfade frame mixes the outgoing clip's next sample into the incoming one.
TEST_F(EarlierRendererTest, CrossfadeBlendsTheOutgoingClip) {
  AddClip(MakeClip("a.mov", 200, 50));
  AddClip(MakeClip("b.mov", 40, 50));
  SetFields("25", "1", "100");
  RenderEarlier();
  auto out = Decode();
  ASSERT_GT(out.frames, 30);
  // Frame 26 is the first of b's step: amount 1/25; a continues after its sample 25.
  EXPECT_TRUE(Near(out.Pixel(25, 2, 2), Mix(ClipColor(200, 26), ClipColor(40, 1), 1.0 / 25), 2));
}

// With the effects flag set a plain frame is drawn into the composite picture and washed:
// the clip's dark blue makes the wash start at the bottom.
TEST_F(EarlierRendererTest, EffectIndexTwoWashesEveryPlainFrame) {
  AddClip(MakeClip("a.mov", 200, 25));
  SetFields("25", "1", "0");
  for (const char* row : {"none", "1", "wash", "accumulate", "pixelate"}) window->popdownmandatory().AddRow(row);
  window->popdownmandatory().SetListIndex(2);
  RenderEarlier();
  auto out = Decode();
  ASSERT_GT(out.frames, 0);
  EXPECT_EQ(out.Pixel(0, 5, 47)[0], 200);
  // 48 rows: red ramps over 71 rows; the top row is 43 rows along it.
  const double u = 43.0 / 71;
  EXPECT_NEAR(out.Pixel(0, 5, 0)[0], 200 * (1 - u * u) + 255 * u * u, 1);
}

struct HiddenCase {
  const char* name;
  double secondClipFps;  // the first clip is 50 frames at 25 fps, the second 50 frames at this rate
  const char* playLength;
  bool backwards, wholeClip, cancel;
  const char* runs;       // both files, the black first frame of the output last
  double blackStart;      // seconds: what the inserted segments last
};

class EarlierRendererHiddenTest : public EarlierRendererTest, public ::testing::WithParamInterface<HiddenCase> {};

// Each played step inserts its stretch of the clip at the end of those before it, each source
// sample keeping its own length; the output and its flattened copy both hold them in order.
TEST_P(EarlierRendererHiddenTest, SegmentsAreInsertedInStepOrder) {
  const auto& c = GetParam();
  AddClip(MakeClip("a.mov", 200, 50));
  if (c.secondClipFps > 0) AddClip(MakeClip("b.mov", 40, 50, c.secondClipFps));
  SetFields("25", c.playLength, "0");
  window->isaybackwards().SetValue(c.backwards);
  Module1::COMBIN00DOT29 = c.wholeClip;
  Module1::greedsoftensstones = false;
  platform::SetCancelKeysHeldForTesting(c.cancel);
  RenderEarlier();
  EXPECT_EQ(Messages(), std::vector<std::string>{kClosingMessage});
  ASSERT_EQ(OutputNames(), (std::vector<std::string>{"kovrel_output the with.mov", "kovrel_output.mov"}));
  for (const char* name : {"kovrel_output.mov", "kovrel_output the with.mov"}) {
    SCOPED_TRACE(name);
    auto out = Decode(name);
    EXPECT_EQ(Runs(out, {{'a', 200}, {'b', 40}}), c.runs);
    EXPECT_TRUE(Near(out.Pixel(out.frames - 1, 2, 2), {0, 0, 0}));
    auto times = testsupport::FfprobeFrameTimes(OutputFile(name));
    ASSERT_EQ(int(times.size()), out.frames);
    EXPECT_NEAR(times.back(), c.blackStart, 1e-3);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EarlierRendererHiddenTest,
    ::testing::Values(
        HiddenCase{"Alternating", 25, "1", false, false, false, "a0-24 b0-24 a25-49 b25-49 ?", 4.0},
        // A 50 fps clip counts 5000 units a second: a 1-second step is 50 samples of 1/50 second.
        HiddenCase{"ClipAtTwiceTheRate", 50, "1", false, false, false, "a0-24 b0-49 a25-49 ?", 3.0},
        // Half-second steps cut samples in two; each start mirrored, the first one from 0.
        HiddenCase{"Backwards", 0, "0.5", true, false, false, "a0-12 a37-49 a25-37 a12-24 ?", 2.0},
        HiddenCase{"WholeClip", 25, "0.3", false, true, false, "a0-49 b0-49 ?", 4.0},
        // A cancel after the first step still closes what was inserted into both files.
        HiddenCase{"Cancelled", 25, "1", false, false, true, "a0-24 ?", 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
