#include "app/done_window.h"
#include "engine/module1.h"
#include "platform/events.h"
#include "tests/engine/render_fixture.h"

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

// Segments cannot be inserted into a movie read through FFmpeg: the output keeps only its
// black first frame, and the closing still writes the flattened copy.
TEST_F(EarlierRendererTest, HiddenModeLeavesTheOutputAndItsFlattenedCopy) {
  AddClip(MakeClip("a.mov", 200, 25));
  SetFields("25", "1", "0");
  Module1::greedsoftensstones = false;
  RenderEarlier();
  EXPECT_EQ(OutputNames(), (std::vector<std::string>{"kovrel_output the with.mov", "kovrel_output.mov"}));
  EXPECT_EQ(Decode("kovrel_output the with.mov").frames, 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{kClosingMessage});
}

}  // namespace
