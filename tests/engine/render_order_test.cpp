// Which clip frames a plain render writes, in which order: step lengths, the gettingthere
// advance, "increment with other Mov", the frame limit and the end of the step list.
#include "tests/engine/render_fixture.h"

#include "app/done_window.h"

namespace {

const std::vector<std::pair<char, int>> kHues{{'a', 200}, {'b', 120}, {'c', 40}};

struct OrderCase {
  std::string name;
  int clipCount;
  int clipFrames;
  std::string p1;
  std::string expected;  // every frame of the output as runs
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class RenderOrderTest : public RenderTest, public ::testing::WithParamInterface<OrderCase> {};

// Fading 0, so every frame is a plain frame of one clip. A step that starts at clip time t
// shows the samples after t; a clip's last step runs out of samples one frame early.
TEST_P(RenderOrderTest, WritesEveryClipInTurnUntilAllAreExhausted) {
  const auto& c = GetParam();
  for (int i = 0; i < c.clipCount; ++i)
    AddClip(MakeClip(std::string(1, kHues[i].first) + ".mov", kHues[i].second, c.clipFrames));
  SetFields("25", c.p1, "0");
  Render();
  EXPECT_EQ(Runs(Decode(), kHues), c.expected);
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderOrderTest,
    ::testing::Values(
        OrderCase{"OneClipOneSecond", 1, 40, "1", "a1-39"},
        OrderCase{"TwoClipsOneSecond", 2, 50, "1", "a1-25 b1-25 a26-49 b26-49"},
        // 0.5 s at 25 fps is 12.5 frames: steps are cut to 0.48 and 0.52 in turn.
        OrderCase{"QuantisedHalfSeconds", 2, 60, "0.5", "a1-12 b1-13 a13-24 b14-26 a25-36 b27-39 a37-48 b40-52 a49-59 b53-59"},
        OrderCase{"ThreeClipsQuantised", 3, 30, "0.5", "a1-12 b1-13 c1-12 a13-25 b14-25 c13-25 a26-29 b26-29 c26-29"},
        // 0.3 s is 7.5 frames; 0.3 plus the carry of 0.02 is a hair below 8 frames in doubles, so
        // the second step is 7 frames too and the carry gives the frame to the third.
        OrderCase{"CutJustBelowAWholeFrame", 2, 20, "0.3", "a1-7 b1-7 a8-15 b8-14 a16-19 b15-19"},
        // A clip shorter than a step plays what it has.
        OrderCase{"StepLongerThanClips", 2, 20, "2", "a1-19 b1-19"}),
    [](const auto& info) { return info.param.name; });

struct AdvanceCase {
  std::string name;
  std::string master;
  std::array<double, 2> aGettingthere;
  std::array<double, 2> bGettingthere;
  bool bIncrements;
  std::string expected;
};

void PrintTo(const AdvanceCase& c, std::ostream* os) { *os << c.name; }

class RenderAdvanceTest : public RenderTest, public ::testing::WithParamInterface<AdvanceCase> {};

// Two 4-second clips, one-second steps: each clip's next step starts where its advance put it.
TEST_P(RenderAdvanceTest, MovesWhereEachStepStarts) {
  const auto& c = GetParam();
  auto a = AddClip(MakeClip("a.mov", 200, 100));
  auto b = AddClip(MakeClip("b.mov", 120, 100));
  a->gettingthere = c.aGettingthere;
  b->gettingthere = c.bGettingthere;
  b->incrementwithothermov = c.bIncrements;
  a->startTime = 0;
  SetFields("25", "1", "0");
  window->gettingthere().SetText(c.master);
  Render();
  EXPECT_EQ(Runs(Decode(), {{'a', 200}, {'b', 120}}), c.expected);
  // The render advances copies: the clips keep their own start.
  EXPECT_EQ(a->startTime, 0);
  EXPECT_EQ(b->startTime, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderAdvanceTest,
    ::testing::Values(
        AdvanceCase{"Default", "100", {0, 0}, {0, 0}, false,
                    "a1-25 b1-25 a26-50 b26-50 a51-75 b51-75 a76-99 b76-99"},
        AdvanceCase{"MasterZeroIsOne", "0", {0, 0}, {0, 0}, false,
                    "a1-25 b1-25 a26-50 b26-50 a51-75 b51-75 a76-99 b76-99"},
        AdvanceCase{"MasterHalf", "50", {0, 0}, {0, 0}, false,
                    "a1-25 b1-25 a13-37 b13-37 a26-50 b26-50 a38-62 b38-62 a51-75 b51-75 a63-87 b63-87 a76-99 "
                    "b76-99 a88-99 b88-99 a94-99 b94-99 a97-99 b97-99 a99 b99"},
        AdvanceCase{"ClipEntry0Double", "100", {200, 0}, {0, 0}, false, "a1-25 b1-25 a51-75 b26-99"},
        AdvanceCase{"ClipEntry1WithMaster", "200", {0, 50}, {0, 0}, false, "a1-25 b1-25 a26-50 b51-75 a51-99"},
        AdvanceCase{"BothEntriesIgnoreMaster", "300", {50, 200}, {0, 0}, false,
                    "a1-25 b1-25 a26-50 b76-99 a51-99"},
        // b also moves on by a's advance while a plays.
        AdvanceCase{"IncrementWithOtherMov", "100", {0, 0}, {0, 0}, true, "a1-25 b26-50 a26-50 b76-99 a51-99"}),
    [](const auto& info) { return info.param.name; });

// The 11th frame written ends its step; every later step writes one frame.
TEST_F(RenderTest, FrameLimitCutsLaterStepsToOneFrame) {
  AddClip(MakeClip("a.mov", 200, 60));
  AddClip(MakeClip("b.mov", 120, 60));
  SetFields("25", "1", "0");
  window->ruutukentta().SetText("10");
  Render();
  auto out = Decode();
  EXPECT_EQ(Runs(out, {{'a', 200}, {'b', 120}}), "a1-11 b1 a26 b26 a51 b51");
  EXPECT_EQ(window->processlabel().Text(), "Finished 0.6 seconds");
}

// A clip that never runs out, stepped in steps that write no frame (0.04 s at 24 fps is 0.96
// frame): the render uses up the whole step list and ends as if every clip were exhausted.
TEST_F(RenderTest, EndOfStepListEndsTheRenderLikeExhaustion) {
  auto endless = AddClip(MakeClip("a.mov", 200, 24, 24));
  endless->gettingthere = {0.001, 0};
  AddClip(MakeClip("b.mov", 120, 10));
  SetFields("25", "0.04", "0");
  Render();
  auto out = Decode();
  EXPECT_EQ(Runs(out, kHues), "b1-9");
  EXPECT_EQ(window->processlabel().Text(), "Finished 0.4 seconds");
  EXPECT_NE(DoneWindowIfOpen(), nullptr);
}

}  // namespace
