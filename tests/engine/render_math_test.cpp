#include "engine/render_math.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(Quantise, HalfSecondStepsAt25FpsAlternate48And52) {
  double carry = 0;
  const double expected[] = {0.48, 0.52, 0.48, 0.52, 0.48, 0.52};
  for (double want : expected) {
    auto q = Quantise(0.5, carry, 25);
    EXPECT_NEAR(q.length, want, 1e-9);
    EXPECT_NEAR(std::round(q.length * 25), want * 25, 1e-9);
    carry = q.carry;
  }
}

TEST(Quantise, ShortStepsCarryIntoTheNextTurn) {
  auto first = Quantise(0.03, 0, 25);
  EXPECT_NEAR(first.length, 0, 1e-12);
  EXPECT_NEAR(first.carry, 0.03, 1e-12);
  auto second = Quantise(0.03, first.carry, 25);
  EXPECT_NEAR(second.length, 0.04, 1e-9);
  EXPECT_NEAR(second.carry, 0.02, 1e-9);
  // Above 50 fps one frame is shorter than an exhausted step.
  EXPECT_LT(Quantise(0.017, 0, 60).length, render::kExhaustedStep);
}

// The cut is a plain floor: a total that lands a rounding error below a whole number of frames
// is cut a frame shorter, and the carry brings the time back in the next step.
TEST(Quantise, PlainFloorJustBelowAWholeFrame) {
  // Play lengths 0.3 and 1 at 12 fps: steps 0.3, 1, 0.3, ... The ninth step is 0.3 s plus the
  // carry the eight before it left, 1/30 s as the doubles hold it (a hair below).
  double carry = 0;
  const int expectedFrames[] = {3, 12, 4, 12, 3, 12, 4, 12, 3, 13, 3};
  for (int n = 0; n < 11; ++n) {
    SCOPED_TRACE(n);
    auto q = Quantise(n % 2 ? 1.0 : 0.3, carry, 12);
    EXPECT_EQ(int(std::lround(q.length * 12)), expectedFrames[n]);
    EXPECT_GE(q.carry, 0);
    carry = q.carry;
  }

  const double carryOfAThirtieth = 0.033333333333333215;
  ASSERT_NEAR(carryOfAThirtieth, 1.0 / 30, 1e-15);
  ASSERT_LT((0.3 + carryOfAThirtieth) / (1.0 / 12), 4.0) << "3.99999999999999... quanta";
  auto cut = Quantise(0.3, carryOfAThirtieth, 12);
  EXPECT_EQ(std::lround(cut.length * 12), 3);
  EXPECT_NEAR(cut.carry, 1.0 / 12, 1e-12);
  // The next step takes the frame back: 1 s plus a twelfth is 13 frames.
  EXPECT_EQ(std::lround(Quantise(1.0, cut.carry, 12).length * 12), 13);

  // Exactly 13 quanta in doubles stays 13: 0.52 / 0.04.
  EXPECT_EQ(std::lround(Quantise(0.52, 0, 25).length * 25), 13);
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
}

}  // namespace
