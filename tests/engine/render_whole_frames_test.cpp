// A render at 24 fps whose steps are cut to whole frames writes every one of them: no frame is
// lost between the cut length and the frames counted from it, nor between a clip start and the
// sample it seeks.
#include "tests/engine/render_fixture.h"

namespace {

const std::vector<std::pair<char, int>> kHues{{'a', 200}, {'b', 120}, {'c', 40}};

// Three clips of 100 frames at 24 fps, P1 0.3 and P2 0.55: steps of 7.2 and 13.2 frames in
// turn, each cut to the whole frames the running total has passed (7, 13, 7, 13, 8, ... from
// 7.2, 20.4, 27.6, 40.8, 48, ...). Each clip's last step is cut to what is left of it; the 30
// steps are cut to 300 frames, 100 of each clip.
struct WholeFramesCase {
  std::string name;
  std::string fading;
  int frames;            // the frames the output holds
  std::string expected;  // every frame as runs of clip frames; empty: not compared
};

void PrintTo(const WholeFramesCase& c, std::ostream* os) { *os << c.name; }

class RenderWholeFramesTest : public RenderTest, public ::testing::WithParamInterface<WholeFramesCase> {};

TEST_P(RenderWholeFramesTest, EveryStepWritesTheFramesItIsCutTo) {
  const auto& c = GetParam();
  for (const auto& [letter, red] : kHues) AddClip(MakeClip(std::string(1, letter) + ".mov", red, 100, 24));
  SetFields("24", "0.3", c.fading);
  window->passf(1).SetText("0.55");
  Render();
  const auto out = Decode();
  EXPECT_EQ(out.frames, c.frames);
  EXPECT_EQ(testsupport::FfprobeFrameTimes(OutputFile()).size(), std::size_t(c.frames));
  if (!c.expected.empty()) {
    EXPECT_EQ(Runs(out, kHues), c.expected);
  }
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    At24Fps, RenderWholeFramesTest,
    ::testing::Values(
        // Plain frames: each clip runs on from the frame after the last one it showed. A step
        // shows the samples after its start and a clip's first sample is never shown, so each
        // clip's last step, reserving nothing for a crossfade, ends one frame short: 297.
        WholeFramesCase{"PlainSteps", "0", 297,
                        "a1-7 b1-13 c1-7 a8-20 b14-21 c8-20 a21-27 b22-34 c21-27 a28-41 b35-41 c28-40 "
                        "a42-48 b42-54 c41-48 a49-61 b55-61 c49-61 a62-68 b62-75 c62-68 a69-81 b76-82 "
                        "c69-81 a82-89 b83-95 c82-88 a90-99 b96-99 c89-99"},
        // Fading 100: a step near its clip's end starts early enough to leave the next step's
        // crossfade room, so every frame of every cut step is written: 300.
        WholeFramesCase{"FullCrossfades", "100", 300, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
