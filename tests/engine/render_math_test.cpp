#include "engine/render_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/module1.h"

namespace {

using render::Quantise;

TEST(PlayLengths, ReadingStopsAtTheFirstFieldNotAboveZero) {
  struct Case {
    std::array<std::string, 4> fields;
    std::vector<double> lengths;
    int over1000;
  };
  const Case cases[] = {
      {{"0.5", "1", "", "3"}, {0.5, 1}, 0},
      {{"", "1", "2", "3"}, {}, 0},
      {{"-1", "2", "", ""}, {}, 0},
      {{"1500", "2000", "", ""}, {1500, 2000}, 2},
      {{"1000", "abc", "4", ""}, {1000}, 0},
      {{"2", "3", "4", "5"}, {2, 3, 4, 5}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields[0] + "|" + c.fields[1] + "|" + c.fields[2] + "|" + c.fields[3]);
    int messages = 0;
    EXPECT_EQ(render::PlayLengths(c.fields, [&] { ++messages; }), c.lengths);
    EXPECT_EQ(messages, c.over1000);
  }
}

TEST(StepList, CyclesAndTurnsAroundWithThePalindromeBox) {
  auto plain = render::BuildStepList({0.5, 1, 2}, [] { return false; });
  ASSERT_EQ(plain.size(), 22533u);
  EXPECT_EQ(std::vector<double>(plain.begin(), plain.begin() + 7),
            (std::vector<double>{0.5, 1, 2, 0.5, 1, 2, 0.5}));
  auto palindrome = render::BuildStepList({1, 2}, [] { return true; });
  EXPECT_EQ(std::vector<double>(palindrome.begin(), palindrome.begin() + 8),
            (std::vector<double>{1, 2, 2, 1, 1, 2, 2, 1}));
  auto single = render::BuildStepList({0.25}, [] { return true; });
  EXPECT_EQ(single.size(), 22533u);
  EXPECT_EQ(single.back(), 0.25);
  EXPECT_TRUE(render::BuildStepList({}, nullptr).empty());
}

// Each row is one cut worked by hand: the step length plus the carry, counted in output frames,
// floored; the rest is carried. Lengths and carries are compared within a hair, since their
// exact doubles depend on the rounding of each operation.
TEST(Quantise, CutsToWholeOutputFramesAndCarriesTheRest) {
  struct Case {
    const char* what;
    double stepLength, carry, rate;
    int32_t frames;
    double length, carryOut;
  };
  const Case cases[] = {
      // Half seconds at 25 fps are 12.5 frames: 0.48 s, then 0.5 + 0.02 = 0.52 s.
      {"half second at 25", 0.5, 0, 25, 12, 0.48, 0.02},
      {"half second plus its carry", 0.5, 0.02, 25, 13, 0.52, 0},
      // 0.03 s is three quarters of a frame: nothing this turn, 1.5 frames the next.
      {"short step", 0.03, 0, 25, 0, 0, 0.03},
      {"short step plus its carry", 0.03, 0.03, 25, 1, 0.04, 0.02},
      // One frame at 60 fps is 1/60 s, shorter than an exhausted step.
      {"single frame at 60", 0.017, 0, 60, 1, 1.0 / 60, 0.017 - 1.0 / 60},
      // 0.3 s at 24 fps is 7.2 frames; then 0.55 s + 0.2 frame is 13.4 frames.
      {"0.3 at 24", 0.3, 0, 24, 7, 7.0 / 24, 0.2 / 24},
      {"0.55 plus its carry at 24", 0.55, 0.2 / 24, 24, 13, 13.0 / 24, 0.4 / 24},
      // 30 s at 29.97 fps is 899.1 frames.
      {"30 s at 29.97", 30, 0, 29.97, 899, 899 / 29.97, 0.1 / 29.97},
      // A plain floor: 0.7 + 0.1 is 0.79999999999999993 in doubles (0.7 is held a little below,
      // 0.1 a little above, and their sum rounds down), so 8 frames of 0.1 s are cut to 7 and a
      // whole frame is carried to the next turn.
      {"hair below a whole frame", 0.7, 0.1, 10, 7, 0.7, 0.1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto q = Quantise(c.stepLength, c.carry, c.rate);
    EXPECT_EQ(q.frames, c.frames);
    EXPECT_NEAR(q.length, c.length, 1e-12);
    EXPECT_NEAR(q.carry, c.carryOut, 1e-12);
  }
  EXPECT_LT(Quantise(0.017, 0, 60).length, render::kExhaustedStep);
}

// A step cut to n output frames writes n frames when the clip runs at the output rate: the cut
// length n x (1/rate) times the rate often lands a hair below n (7/24 x 24 = 6.999999999999999).
TEST(StepFrames, AStepWritesTheFramesItIsCutTo) {
  for (const double rate : {24.0, 25.0, 30.0, 50.0, 60.0, 29.97}) {
    // The rate the clip's frames are counted at, as read back from its time scale.
    const double clipRate = Module1::fpsfromtimescale(std::round(rate * 100));
    ASSERT_NEAR(clipRate, rate, 1e-12);
    for (int32_t n = 1; n <= 200; ++n) {
      SCOPED_TRACE(testing::Message() << rate << " fps, " << n << " frames");
      // n and a half frames: the cut is n frames whatever the rounding of the division.
      const auto cut = Quantise((n + 0.5) / rate, 0, rate);
      ASSERT_EQ(cut.frames, n);
      EXPECT_EQ(render::StepFrames(cut.length, clipRate), n);
    }
  }
}

TEST(ClipSpeed, EntriesAndGlobalSpeed) {
  struct Case {
    double g0, g1, global, speed;
  };
  const Case cases[] = {
      {50, 0, 1, 0.5}, {0, 200, 1, 2.0}, {50, 200, 1, 1.0}, {0, 0, 0.5, 0.5}, {150, 0, 3, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.g0 << " " << c.g1 << " " << c.global);
    EXPECT_DOUBLE_EQ(render::ClipSpeed(c.g0, c.g1, c.global), c.speed);
  }
  EXPECT_EQ(render::GlobalSpeed(50), 0.5);
  EXPECT_EQ(render::GlobalSpeed(0), 1.0);
  EXPECT_EQ(render::GlobalSpeed(-100), -1.0);
}

TEST(FadeLengths, EqualAndProportionalFades) {
  auto equal = render::FadeLengths(true, 10, 0.25, 40, 1.0, 25);
  EXPECT_EQ(equal.fadeInFrames, 16);
  EXPECT_EQ(equal.fadeFactor, 1);
  EXPECT_EQ(equal.fadeOutFrames, 2 + 8);  // 2.5 + 0.75 * 25 * 0.45 = 10.9375
  auto proportional = render::FadeLengths(false, 0, 0.25, 30, 1.0, 25);
  EXPECT_EQ(proportional.fadeInFrames, 30);
  EXPECT_EQ(proportional.fadeFactor, 4);
  EXPECT_EQ(proportional.fadeOutFrames, 6);
  EXPECT_TRUE(std::isinf(render::FadeLengths(false, 0, 0, 30, 1, 25).fadeFactor));
  // 1.16 s at 25 fps with Fading 100 is 29 frames (28.999999999999996 in doubles).
  EXPECT_EQ(render::FadeLengths(false, 0, 1.0, 30, 1.16, 25).fadeOutFrames, 29);
}

TEST(CrossfadeAmount, ShapesOfTheFade) {
  // Fading 25, 30 frames: frames 1..7 cross-fade, from frame 8 on the amount is 1.
  for (int k = 1; k <= 30; ++k) {
    SCOPED_TRACE(k);
    double amount = render::CrossfadeAmount(k, 30, 4);
    if (k < 8) EXPECT_NEAR(amount, 4.0 * k / 30, 1e-12);
    else EXPECT_EQ(amount, 1.0);
  }
  EXPECT_LT(render::CrossfadeAmount(29, 30, 1), 1.0);  // Fading 100
  EXPECT_EQ(render::CrossfadeAmount(30, 30, 1), 1.0);
  EXPECT_LT(render::CrossfadeAmount(30, 30, 0.5), 1.0);  // Fading 200 never gets there
  EXPECT_EQ(render::CrossfadeAmount(1, 30, INFINITY), 1.0);  // Fading 0
  EXPECT_EQ(render::CrossfadeAmount(5, 30, -4), 0.0);        // negative Fading
  EXPECT_EQ(render::CrossfadeAmount(1, 0, 1), 1.0);          // equal fade of 0 frames
}

TEST(StepSampleTime, PulledBackToLeaveRoomBeforeTheEnd) {
  // 25 fps clip (time scale 2500, 100 units a frame), 10 s long.
  EXPECT_EQ(render::StepSampleTime(2.0, 100, 25, 25, 6, 10.0), 5000);
  EXPECT_EQ(render::StepSampleTime(9.5, 100, 25, 25, 6, 10.0), 25000 - 3100);
  EXPECT_EQ(render::StepSampleTime(0.5, 100, 25, 400, 0, 10.0), 0);
  // A clip start of whole frames is that frame's time: 1/24 s x 100 x 24 is 99.99999999999999
  // in doubles, and 19 frames cut at 24 fps give 1899.9999999999998.
  EXPECT_EQ(render::StepSampleTime(1.0 / 24, 100, 24, 7, 0, 10.0), 100);
  EXPECT_EQ(render::StepSampleTime(render::Quantise(19.5 / 24, 0, 24).length, 100, 24, 7, 0, 10.0), 1900);
}

}  // namespace
