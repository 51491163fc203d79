// Crossfades between clips: the amount per frame for the Fading and Equal Fade settings, solid
// colours, and frames of another size with scaling on and off.
#include <algorithm>
#include <functional>

#include "platform/media/movie.h"
#include "tests/engine/render_fixture.h"

namespace {

constexpr int kRedA = 200;
constexpr int kRedB = 40;

struct FadeCase {
  std::string name;
  std::string fading;
  std::string equalFade;
  std::function<double(int)> amount;  // weight of the incoming clip in frame k of a 25-frame step
};
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class RenderFadeTest : public RenderTest, public ::testing::WithParamInterface<FadeCase> {};

// One-second steps at 25 fps: a plays frames 1-25, then b's step crossfades from a, which goes
// on with frames 26, 27, ... while b plays 1, 2, ...
TEST_P(RenderFadeTest, MixesTheOutgoingAndIncomingFramesByTheAmount) {
  const auto& c = GetParam();
  AddClip(MakeClip("a.mov", kRedA, 60));
  AddClip(MakeClip("b.mov", kRedB, 60));
  SetFields("25", "1", c.fading);
  window->haivy1().SetText(c.equalFade);
  Render();
  auto out = Decode();
  ASSERT_GE(out.frames, 50);
  for (int k = 1; k <= 25; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k) + " of a's step");
    EXPECT_EQ(out.Pixel(k - 1, 5, 5), ClipColor(kRedA, k));
  }
  for (int k = 1; k <= 25; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k) + " of b's step");
    const double amount = c.amount(k);
    auto expected = Mix(ClipColor(kRedA, 25 + k), ClipColor(kRedB, k), amount);
    EXPECT_TRUE(Near(out.Pixel(25 + k - 1, 5, 5), expected)) << "amount " << amount;
    EXPECT_TRUE(Near(out.Pixel(25 + k - 1, 63, 47), expected)) << "amount " << amount;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderFadeTest,
    ::testing::Values(
        FadeCase{"Fading25", "25", "0", [](int k) { return std::min(4.0 * k / 25, 1.0); }},
        FadeCase{"Fading100", "100", "0", [](int k) { return k / 25.0; }},
        FadeCase{"Fading150NeverReachesOne", "150", "0", [](int k) { return k / 25.0 / 1.5; }},
        FadeCase{"Fading0", "0", "0", [](int) { return 1.0; }},
        FadeCase{"FadingEmpty", "", "0", [](int) { return 1.0; }},
        FadeCase{"FadingNegativeShowsOutgoing", "-25", "0", [](int) { return 0.0; }},
        // 10 x 0.25 + 0.75 x 25 x 0.45 = 10.9: ten fade-in frames.
        FadeCase{"EqualFade10Fading25", "25", "10", [](int k) { return std::min(k / 10.0, 1.0); }},
        FadeCase{"EqualFade4Fading100", "100", "4", [](int k) { return std::min(k / 4.0, 1.0); }},
        // 0 x 0.45 ... with Fading 0 the equal fade is 0.45 of the step: 11 frames.
        FadeCase{"EqualFade6Fading0", "0", "6", [](int k) { return std::min(k / 11.0, 1.0); }}),
    [](const auto& info) { return info.param.name; });

// A solid-colour clip plays its colour, untouched by brightness, for as long as the longest
// plain clip lasts, counted at that clip's rate.
TEST_F(RenderTest, SolidColourClipPlaysItsColourBetweenMovieClips) {
  AddClip(MakeClip("a.mov", kRedA, 50));
  auto solid = AddClip(MakeClip("s.mov", kRedB, 10));
  solid->hasSolidColorNo = true;
  solid->solidColor_bath = platform::RGB(10, 220, 30);
  solid->brightness = 50;
  solid->contrast = 40;
  SetFields("25", "1", "0");
  Render();
  auto out = Decode();
  ASSERT_EQ(out.frames, 25 + 25 + 24 + 25);
  EXPECT_EQ(Runs(out, {{'a', kRedA}}, 0, 25), "a1-25");
  EXPECT_EQ(Runs(out, {{'a', kRedA}}, 50, 24), "a26-49");
  for (int n : {25, 37, 49, 74, 98}) {
    SCOPED_TRACE("output frame " + std::to_string(n));
    EXPECT_EQ(out.Pixel(n, 0, 0), (std::array<int, 3>{10, 220, 30}));
    EXPECT_EQ(out.Pixel(n, 63, 47), (std::array<int, 3>{10, 220, 30}));
  }
}

// The colours come from one shared picture: the crossfade between two solid clips still shows
// both.
TEST_F(RenderTest, TwoSolidClipsInARowCrossfadeBetweenTheirColours) {
  auto first = AddClip(MakeClip("s1.mov", kRedA, 10));
  auto second = AddClip(MakeClip("s2.mov", kRedB, 10));
  AddClip(MakeClip("a.mov", 120, 50));
  first->hasSolidColorNo = second->hasSolidColorNo = true;
  first->solidColor_bath = platform::RGB(250, 0, 0);
  second->solidColor_bath = platform::RGB(0, 0, 250);
  SetFields("25", "1", "100");
  Render();
  auto out = Decode();
  ASSERT_GE(out.frames, 50);
  for (int k = 1; k <= 25; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k) + " of the second colour's step");
    EXPECT_EQ(out.Pixel(k - 1, 3, 3), (std::array<int, 3>{250, 0, 0}));
    EXPECT_TRUE(Near(out.Pixel(25 + k - 1, 3, 3), Mix({250, 0, 0}, {0, 0, 250}, k / 25.0)));
  }
}

struct CountingCase {
  std::string name;
  bool withPlainClip;
  bool withAudioOnlyFirst;
  int solidFrames;  // the solid clip's first frames in a row
};
void PrintTo(const CountingCase& c, std::ostream* os) { *os << c.name; }

class RenderSolidRateTest : public RenderTest, public ::testing::WithParamInterface<CountingCase> {};

// The solid clip's own movie runs at 50 fps. It counts its frames at the longest plain clip's
// rate (50 here), found again after clips without video are removed, or at the output rate
// when no plain clip is left.
TEST_P(RenderSolidRateTest, CountsItsFramesAtTheLongestPlainClipsRate) {
  const auto& c = GetParam();
  if (c.withAudioOnlyFirst) AddClip(MakeAudioOnly("0sound.mov", 0.5));
  auto solid = AddClip(MakeClip("s.mov", kRedB, 50, 50));
  solid->hasSolidColorNo = true;
  solid->solidColor_bath = platform::RGB(0, 250, 0);
  if (c.withPlainClip) AddClip(MakeClip("p.mov", kRedA, 100, 50));
  SetFields("25", "0.4", "0");
  Render();
  auto out = Decode();
  int run = 0;
  while (run < out.frames && out.Pixel(run, 1, 1) == std::array<int, 3>{0, 250, 0}) ++run;
  EXPECT_EQ(run, c.solidFrames);
  if (c.withPlainClip) {
    EXPECT_EQ(Runs(out, {{'p', kRedA}}, run, 20), "p1-20");
  }
  EXPECT_EQ(window->fft.size(), c.withPlainClip ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, RenderSolidRateTest,
                         // Alone, the solid clip plays all its second in a row: 10 + 10 + 5 frames at 25 fps
                         // (the 0.2 s left is 5 frames, though 4.999999999999999 in doubles).
                         ::testing::Values(CountingCase{"OnlySolid", false, false, 25},
                                           CountingCase{"WithPlainClip", true, false, 20},
                                           CountingCase{"AfterARemovedClip", true, true, 20}),
                         [](const auto& info) { return info.param.name; });

// Clips larger than the output, scaled down: a's fade frames are read before b's and kept, and
// a's next turn starts from them. Each output frame mixes the same two frames as when they are
// read in turn: b's step fades a's frames 26, 27, ... out, and a's second step (its in-point 1 s
// on) fades b's frames 26, 27, ... out over a's frames 26, 27, ...
class RenderFadeScaledDownTest : public RenderFadeTest {};

TEST_P(RenderFadeScaledDownTest, KeptFramesMixAsWhenReadInTurn) {
  const auto& c = GetParam();
  AddClip(MakeClip("a.mov", kRedA, 90, 25, 128, 96));
  AddClip(MakeClip("b.mov", kRedB, 90, 25, 128, 96));
  window->CheckBox2().SetValue(true);
  SetFields("25", "1", c.fading, "64", "48");
  window->haivy1().SetText(c.equalFade);
  Render();
  auto out = Decode();
  ASSERT_GE(out.frames, 75);
  for (int k = 1; k <= 25; ++k) {
    SCOPED_TRACE("frame " + std::to_string(k) + " of b's step and of a's second");
    const double amount = c.amount(k);
    EXPECT_TRUE(Near(out.Pixel(25 + k - 1, 5, 5), Mix(ClipColor(kRedA, 25 + k), ClipColor(kRedB, k), amount)));
    EXPECT_TRUE(Near(out.Pixel(50 + k - 1, 60, 40), Mix(ClipColor(kRedB, 25 + k), ClipColor(kRedA, 25 + k), amount)));
  }
}

// Three clips larger than the output: while one plays, the other two have their next turns made
// ahead at the output size. Their second turns mix the same frames as when read in turn: a's
// fades c's frames 26, 27, ... out over a's 26, 27, ..., and so on round.
TEST_P(RenderFadeScaledDownTest, TurnsMadeAheadMixAsWhenReadInTurn) {
  const auto& c = GetParam();
  constexpr int kRedC = 120;
  AddClip(MakeClip("a.mov", kRedA, 90, 25, 128, 96));
  AddClip(MakeClip("b.mov", kRedB, 90, 25, 128, 96));
  AddClip(MakeClip("c.mov", kRedC, 90, 25, 128, 96));
  window->CheckBox2().SetValue(true);
  SetFields("25", "1", c.fading, "64", "48");
  window->haivy1().SetText(c.equalFade);
  const uint64_t takenBefore = platform::MadeFramesTaken();
  Render();
  EXPECT_GT(platform::MadeFramesTaken(), takenBefore) << "no turn was made ahead";
  auto out = Decode();
  ASSERT_GE(out.frames, 150);
  struct Turn {
    int outgoingRed, outgoingFirst, incomingRed, incomingFirst;
  };
  const Turn secondTurns[] = {{kRedC, 25, kRedA, 25}, {kRedA, 50, kRedB, 25}, {kRedB, 50, kRedC, 25}};
  for (int turn = 0; turn < 3; ++turn) {
    const Turn& t = secondTurns[turn];
    for (int k = 1; k <= 25; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k) + " of step " + std::to_string(4 + turn));
      const auto expected = Mix(ClipColor(t.outgoingRed, t.outgoingFirst + k), ClipColor(t.incomingRed, t.incomingFirst + k),
                                c.amount(k));
      EXPECT_TRUE(Near(out.Pixel(75 + turn * 25 + k - 1, 5, 5), expected));
      EXPECT_TRUE(Near(out.Pixel(75 + turn * 25 + k - 1, 60, 40), expected));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderFadeScaledDownTest,
    ::testing::Values(FadeCase{"Fading25", "25", "0", [](int k) { return std::min(4.0 * k / 25, 1.0); }},
                      FadeCase{"Fading150NeverReachesOne", "150", "0", [](int k) { return k / 25.0 / 1.5; }},
                      FadeCase{"EqualFade10Fading25", "25", "10", [](int k) { return std::min(k / 10.0, 1.0); }}),
    [](const auto& info) { return info.param.name; });

struct ScalingCase {
  std::string name;
  bool scaling;
};
void PrintTo(const ScalingCase& c, std::ostream* os) { *os << c.name; }

class RenderScalingTest : public RenderTest, public ::testing::WithParamInterface<ScalingCase> {};

// 64 x 48 clips into a 128 x 96 output. Scaled, a crossfade covers the whole frame; unscaled,
// both pictures are drawn at 0, 0 in their own size and the rest keeps what was there (black).
TEST_P(RenderScalingTest, CrossfadeCoversTheOutputOnlyWhenScaled) {
  const auto& c = GetParam();
  AddClip(MakeClip("a.mov", kRedA, 60));
  AddClip(MakeClip("b.mov", kRedB, 60));
  window->CheckBox2().SetValue(c.scaling);
  SetFields("25", "1", "100", "128", "96");
  Render();
  auto out = Decode();
  ASSERT_EQ(out.width, 128);
  ASSERT_EQ(out.height, 96);
  ASSERT_GE(out.frames, 50);
  for (int k : {1, 12}) {
    SCOPED_TRACE("plain frame " + std::to_string(k));
    EXPECT_TRUE(Near(out.Pixel(k - 1, 3, 3), ClipColor(kRedA, k)));
    EXPECT_TRUE(Near(out.Pixel(k - 1, 120, 90), ClipColor(kRedA, k)));
  }
  for (int k : {1, 10, 24}) {
    SCOPED_TRACE("crossfade frame " + std::to_string(k));
    auto mixed = Mix(ClipColor(kRedA, 25 + k), ClipColor(kRedB, k), k / 25.0);
    EXPECT_TRUE(Near(out.Pixel(25 + k - 1, 3, 3), mixed));
    EXPECT_TRUE(Near(out.Pixel(25 + k - 1, 120, 90), c.scaling ? mixed : std::array<int, 3>{0, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderScalingTest,
                         ::testing::Values(ScalingCase{"ScalingOn", true}, ScalingCase{"ScalingOff", false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
