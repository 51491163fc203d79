#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/module1.h"
#include "engine/picture_effects.h"
#include "platform/media/picture.h"

namespace {

using platform::Picture;

std::array<int, 3> At(const Picture& picture, int x, int y) {
  const uint32_t rgb = picture.Pixel(x, y);
  return {int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb & 0xff)};
}

void Fill(Picture& picture, uint32_t rgb) {
  for (int x = 0; x < picture.Width(); ++x)
    for (int y = 0; y < picture.Height(); ++y) picture.SetPixel(x, y, rgb);
}

class PictureEffectsTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    Module1::pixelsc_posint = 0;
    Module1::pixelsc_pos_float = 0;
    Module1::v3prev = 0;
    Module1::pixelsctemp.reset();
    Module1::rgbmp.reset();
    Module1::param_one_i = 0;
  }
};

TEST_F(PictureEffectsTest, PixelationDrawsDownToTheFirstWidthAndBack) {
  auto picture = platform::NewPicture(408, 8);
  // Columns alternate black and white, one pixel each.
  for (int x = 0; x < 408; ++x)
    for (int y = 0; y < 8; ++y) picture->SetPixel(x, y, x % 2 ? 0xffffff : 0);
  Module1::pixelsimplecomplex630ke(*picture, 0);
  EXPECT_DOUBLE_EQ(Module1::v3prev, 102);
  ASSERT_TRUE(Module1::pixelsctemp);
  EXPECT_EQ(Module1::pixelsctemp->Width(), 102);
  EXPECT_EQ(Module1::pixelsctemp->Height(), 2);
  // Drawn down to a quarter of its width the stripes average out to grey.
  for (int x = 0; x < 408; ++x) {
    const int red = At(*picture, x, 3)[0];
    ASSERT_TRUE(red > 100 && red < 155) << "column " << x << ": " << red;
  }
}

TEST_F(PictureEffectsTest, ModeTwoMixesWithTheRememberedWidth) {
  struct Case {
    std::vector<int> modes;
    double v3prev;
    int scratchWidth;
  };
  const std::vector<Case> cases = {
      {{2}, 0, 110},          // 550 x 0.2, nothing remembered
      {{0, 2}, 102, 202},     // 550 x 0.2 + 102 x 0.91 = 202.82
      {{1}, 0, 102},          // mode 1 remembers nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.modes));
    Reset();
    auto picture = platform::NewPicture(640, 480);
    for (int mode : c.modes) Module1::pixelsimplecomplex630ke(*picture, mode);
    EXPECT_DOUBLE_EQ(Module1::v3prev, c.v3prev);
    ASSERT_TRUE(Module1::pixelsctemp);
    EXPECT_EQ(Module1::pixelsctemp->Width(), c.scratchWidth);
    EXPECT_EQ(Module1::pixelsc_posint, 0);
  }
}

// The scratch picture is made again only when there is none or it is narrower or lower than the
// picture; a target larger than the scratch picture does not remake it.
TEST_F(PictureEffectsTest, ScratchPictureIsRemadeOnlyWhenSmallerThanThePicture) {
  auto narrow = platform::NewPicture(64, 48);
  Module1::pixelsimplecomplex630ke(*narrow, 0);  // none: made at the target size, 102 x 76
  ASSERT_TRUE(Module1::pixelsctemp);
  const Picture* made = Module1::pixelsctemp.get();
  EXPECT_EQ(made->Width(), 102);
  EXPECT_EQ(made->Height(), 76);

  Module1::pixelsimplecomplex630ke(*narrow, 2);  // target 202 x 151, the scratch covers 64 x 48
  EXPECT_EQ(Module1::pixelsctemp.get(), made);
  EXPECT_EQ(made->Width(), 102);
  Module1::pixelsimplecomplex630ke(*narrow, 1);
  EXPECT_EQ(Module1::pixelsctemp.get(), made);

  auto wide = platform::NewPicture(640, 480);
  Module1::pixelsimplecomplex630ke(*wide, 0);  // narrower than the picture: made again
  ASSERT_NE(Module1::pixelsctemp.get(), made);
  made = Module1::pixelsctemp.get();
  EXPECT_EQ(made->Width(), 102);
  Module1::pixelsimplecomplex630ke(*wide, 0);  // and again on every call
  EXPECT_NE(Module1::pixelsctemp.get(), made);
}

// A picture narrower than 102 pixels gets its centre zoomed: a one-pixel green border goes.
TEST_F(PictureEffectsTest, NarrowPictureIsZoomedAtItsCentre) {
  auto picture = platform::NewPicture(64, 48);
  Fill(*picture, 0x00ff00);
  auto& g = *picture->Graphics();
  g.SetForeColor(platform::ColorFromRgb(0xff0000));
  g.FillRect(2, 2, 60, 44);
  Module1::pixelsimplecomplex630ke(*picture, 0);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {63, 0}, {0, 47}, {63, 47}, {32, 24}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    EXPECT_EQ(At(*picture, x, y), (std::array<int, 3>{255, 0, 0}));
  }
}

TEST_F(PictureEffectsTest, OtherEffectIndexesLeaveThePictureAlone) {
  for (int index : {-1, 0, 1, 4, 5}) {
    SCOPED_TRACE(index);
    auto picture = platform::NewPicture(6, 6);
    Fill(*picture, 0x123456);
    Module1::lowsmiddlestrebles_ornot(*picture, index, {0, 0});
    EXPECT_EQ(At(*picture, 3, 3), (std::array<int, 3>{0x12, 0x34, 0x56}));
  }
}

// With the accumulators idle only channel q2 survives, at half strength (truncated).
TEST_F(PictureEffectsTest, AccumulatorKeepsHalfOfOneChannelByTheMinute) {
  struct Case {
    int minute;
    std::array<int, 3> expected;
  };
  for (const auto& c : std::vector<Case>{{0, {0, 0, 25}}, {1, {100, 0, 0}}, {2, {100, 0, 0}}, {7, {100, 0, 0}}, {8, {0, 0, 25}}}) {
    SCOPED_TRACE(c.minute);
    auto picture = platform::NewPicture(3, 2);
    Fill(*picture, 0xc96433);  // 201, 100, 51
    Module1::lowsmiddlestrebles_ornot(*picture, 3, {c.minute, 13});
    EXPECT_EQ(At(*picture, 2, 1), c.expected);
    ASSERT_TRUE(Module1::rgbmp);
    EXPECT_EQ(Module1::rgbmp->At(0, 2, 1), 0.0f);
  }
}

// With an input weight the accumulators keep a decaying sum of the channels the seconds pick.
TEST_F(PictureEffectsTest, AccumulatorDecaysAndMixesItsPlanes) {
  Module1::param_one_i = 1;
  auto picture = platform::NewPicture(2, 2);
  Fill(*picture, 0x281e0a);  // 40, 30, 10
  Module1::lowsmiddlestrebles_ornot(*picture, 3, {0, 0});  // p = (red, green), q = (0, 1, 2)
  // Red and green from the planes, blue = (40 + 30) / 4 + 10 / 2.
  EXPECT_EQ(At(*picture, 1, 1), (std::array<int, 3>{40, 30, 22}));
  Fill(*picture, 0x281e0a);
  Module1::lowsmiddlestrebles_ornot(*picture, 3, {0, 1});  // p = (green, blue)
  EXPECT_FLOAT_EQ(Module1::rgbmp->At(0, 1, 1), 40 * 0.993f + 30);
  EXPECT_FLOAT_EQ(Module1::rgbmp->At(1, 1, 1), 30 * 0.993f + 10);
  EXPECT_EQ(At(*picture, 1, 1), (std::array<int, 3>{69, 39, 32}));
}

TEST_F(PictureEffectsTest, AccumulatorLeavesPixelsBeyondItsRange) {
  auto picture = platform::NewPicture(rgbm::kWidth + 1, 1);
  Fill(*picture, 0x808080);
  Module1::lowsmiddlestrebles_ornot(*picture, 3, {1, 0});
  EXPECT_EQ(At(*picture, rgbm::kWidth - 1, 0), (std::array<int, 3>{64, 0, 0}));
  EXPECT_EQ(At(*picture, rgbm::kWidth, 0), (std::array<int, 3>{128, 128, 128}));
}

// 40 rows: ramps of 59 (red, quadratic), 71 (green) and 59 (blue, never past 0.68) rows that
// start 4 rows from the top, or from the bottom when the sampled thirds are dark.
TEST_F(PictureEffectsTest, WashRampsTowardWhiteFromTheDarkerEnd) {
  struct Case {
    const char* name;
    uint32_t evenColumns;  // the only columns sampled
    int y;
    std::array<int, 3> expected;  // of an odd, black column
  };
  const std::vector<Case> cases = {
      {"dark: from the bottom, top row", 0x000000, 0, {89, 125, 0}},
      {"dark: from the bottom, last rows untouched", 0x000000, 35, {0, 0, 0}},
      {"bright: from the top, top rows untouched", 0xffffff, 4, {0, 0, 0}},
      {"bright: from the top, bottom row", 0xffffff, 39, {89, 125, 0}},
      {"bright: from the top, row 20", 0xffffff, 20, {18, 57, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = platform::NewPicture(8, 40);
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 40; ++y) picture->SetPixel(x, y, x % 2 ? 0 : c.evenColumns);
    Module1::lowsmiddlestrebles_ornot(*picture, 2, {0, 0});
    EXPECT_EQ(At(*picture, 3, c.y), c.expected);
  }
}

TEST_F(PictureEffectsTest, WashOnAPictureTooShortForRampsStaysInRange) {
  auto picture = platform::NewPicture(3, 2);
  Fill(*picture, 0x404040);
  Module1::lowsmiddlestrebles_ornot(*picture, 2, {0, 0});
  EXPECT_EQ(At(*picture, 1, 0), (std::array<int, 3>{64, 64, 64}));
}

}  // namespace
