/*
 * Checks the picture layer: allocation limits, clipped rectangle and oval fills, drawing at own
 * size, from source rectangles and scaled, copy-on-write, HSV conversion, masked and direct
 * crossfades, and the brightness and contrast effects. The helpers build pictures whose pixels
 * encode their position or one flat colour, so a test can read back where a drawn pixel came from
 * or what it was mixed from. Pixels are compared as 0xRRGGBB values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/media/picture.h"
#include "platform/media/picture_qt.h"

namespace platform {
namespace {

// Picks one 8-bit channel out of 0xRRGGBB: shift 16 is red, 8 green, 0 blue, as FillRect with
// RGB(255, 0, 0) reading back 0xff0000 shows.
uint32_t Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xff; }

// Compares the three colour channels one by one within the tolerance and ignores the top byte, for
// results that scaling or mixing may round either way.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance = 1) {
  for (int shift : {0, 8, 16})
    EXPECT_LE(std::abs(int(Channel(actual, shift)) - int(Channel(expected, shift))), tolerance)
        << std::hex << "actual " << actual << " expected " << expected;
}

// A picture of one flat colour, painted through the foreground colour and a FillRect over its
// whole area.
PicturePtr Filled(int width, int height, uint32_t rgb) {
  PicturePtr picture = NewPicture(width, height);
  picture->Graphics()->SetForeColor(ColorFromRgb(rgb));
  picture->Graphics()->FillRect(0, 0, width, height);
  return picture;
}

// Every pixel (x, y) has red = x * 10 and green = y * 10: where a pixel came from is readable.
PicturePtr Gradient(int width, int height) {
  PicturePtr picture = NewPicture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture->SetPixel(x, y, RGB(x * 10, y * 10, 0).Rgb());
  return picture;
}

// A zero width, a negative height and a depth other than 32 each give null; a valid picture starts
// black.
TEST(NewPicture, RefusesEmptySizesAndOtherDepths) {
  EXPECT_EQ(NewPicture(0, 5), nullptr);
  EXPECT_EQ(NewPicture(5, -1), nullptr);
  EXPECT_EQ(NewPicture(5, 5, 16), nullptr);
  PicturePtr picture = NewPicture(3, 2, 32);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Graphics()->Width(), 3);
  EXPECT_EQ(picture->Graphics()->Height(), 2);
  EXPECT_EQ(picture->Pixel(2, 1), 0u);
}

TEST(Graphics, FillRectCoversItsRectangleClipped) {
  PicturePtr picture = NewPicture(10, 8);
  Graphics& g = *picture->Graphics();
  g.SetForeColor(RGB(255, 0, 0));
  // FillRect takes x, y, width, height: this covers columns 2 to 5 and rows 3 to 4, so (6, 4), (5,
  // 5) and (1, 3) stay black.
  g.FillRect(2, 3, 4, 2);
  EXPECT_EQ(picture->Pixel(2, 3), 0xff0000u);
  EXPECT_EQ(picture->Pixel(5, 4), 0xff0000u);
  EXPECT_EQ(picture->Pixel(6, 4), 0u);
  EXPECT_EQ(picture->Pixel(5, 5), 0u);
  EXPECT_EQ(picture->Pixel(1, 3), 0u);
  g.SetForeColor(RGB(0, 0, 255));
  // From -5 with the largest int sizes, x + width would overflow if added unclipped; rows 6 and 7
  // fill, row 5 does not.
  g.FillRect(-5, 6, 2147483647, 2147483647);  // reaches far outside: no overflow
  EXPECT_EQ(picture->Pixel(0, 7), 0x0000ffu);
  EXPECT_EQ(picture->Pixel(9, 6), 0x0000ffu);
  EXPECT_EQ(picture->Pixel(9, 5), 0u);
  // A zero or negative width draws nothing, so (0, 0) stays black.
  g.FillRect(0, 0, 0, 8);  // empty
  g.FillRect(0, 0, -3, 8);
  EXPECT_EQ(picture->Pixel(0, 0), 0u);
}

TEST(Graphics, FillOvalFillsTheInsideOnly) {
  PicturePtr picture = NewPicture(20, 20);
  Graphics& g = *picture->Graphics();
  g.SetForeColor(RGB(0, 255, 0));
  // The oval is inscribed in the 20 x 10 box: its centre (10, 5) and (1, 5) near its left end are
  // inside, the box corners (0, 0) and (19, 9) are not, and (10, 12) lies below the box.
  g.FillOval(0, 0, 20, 10);
  EXPECT_EQ(picture->Pixel(10, 5), 0x00ff00u);
  EXPECT_EQ(picture->Pixel(1, 5), 0x00ff00u);
  EXPECT_EQ(picture->Pixel(0, 0), 0u);
  EXPECT_EQ(picture->Pixel(19, 9), 0u);
  EXPECT_EQ(picture->Pixel(10, 12), 0u);
  // The box runs to (29, 29) and is clipped to the 20 x 20 picture; (19, 19) is next to the oval's
  // centre, while the box corner (11, 11) falls outside the curve.
  g.FillOval(10, 10, 20, 20);  // reaching outside is clipped
  EXPECT_EQ(picture->Pixel(19, 19), 0x00ff00u);
  EXPECT_EQ(picture->Pixel(11, 11), 0u);
}

TEST(Graphics, DrawPictureOwnSizeAndClipped) {
  PicturePtr source = Gradient(4, 3);
  PicturePtr target = NewPicture(6, 5);
  // The short form draws at the source's own size: source (0, 0) lands at (1, 2), source (3, 2) at
  // (4, 4), and column 5 lies past the 4-wide source.
  target->Graphics()->DrawPicture(*source, 1, 2);
  EXPECT_EQ(target->Pixel(0, 2), 0u);
  EXPECT_EQ(target->Pixel(1, 2), RGB(0, 0, 0).Rgb());
  EXPECT_EQ(target->Pixel(4, 4), RGB(30, 20, 0).Rgb());
  EXPECT_EQ(target->Pixel(5, 4), 0u);

  PicturePtr clipped = NewPicture(6, 5);
  // The negative offset drops two source columns and one row: target (0, 0) shows source (2, 1),
  // and target (2, 0) would be source column 4, past the source.
  clipped->Graphics()->DrawPicture(*source, -2, -1);
  EXPECT_EQ(clipped->Pixel(0, 0), RGB(20, 10, 0).Rgb());
  EXPECT_EQ(clipped->Pixel(1, 1), RGB(30, 20, 0).Rgb());
  EXPECT_EQ(clipped->Pixel(2, 0), 0u);
}

TEST(Graphics, DrawPictureSourceRectangle) {
  PicturePtr source = Gradient(8, 8);
  PicturePtr target = NewPicture(4, 4);
  // The long form takes the target rectangle, then the source rectangle; equal sizes mean no
  // scaling, so source (5, 6) lands at (0, 0).
  target->Graphics()->DrawPicture(*source, 0, 0, 2, 2, 5, 6, 2, 2);
  EXPECT_EQ(target->Pixel(0, 0), RGB(50, 60, 0).Rgb());
  EXPECT_EQ(target->Pixel(1, 1), RGB(60, 70, 0).Rgb());
  EXPECT_EQ(target->Pixel(2, 0), 0u);
  // The part of a source rectangle past the source picture shows black.
  target->Graphics()->SetForeColor(RGB(9, 9, 9));
  // The grey fill tells a pixel left untouched apart from one drawn black.
  target->Graphics()->FillRect(0, 0, 4, 4);
  // Source columns and rows 6 to 8 of an 8 x 8 picture: target (2, 2) maps to source (8, 8) and
  // shows black, while (3, 3) lies outside the drawn rectangle and keeps the grey.
  target->Graphics()->DrawPicture(*source, 0, 0, 3, 3, 6, 6, 3, 3);
  EXPECT_EQ(target->Pixel(0, 0), RGB(60, 60, 0).Rgb());
  EXPECT_EQ(target->Pixel(1, 1), RGB(70, 70, 0).Rgb());
  EXPECT_EQ(target->Pixel(2, 2), 0u);
  EXPECT_EQ(target->Pixel(3, 3), RGB(9, 9, 9).Rgb());
}

TEST(Graphics, DrawPictureScales) {
  PicturePtr source = Filled(2, 2, 0x204060);
  source->SetPixel(1, 1, 0xffffff);
  PicturePtr target = NewPicture(10, 10);
  // kOwnSize as source width and height takes the whole 2 x 2 source; stretched to 8 x 8, each
  // source pixel covers a 4 x 4 block, and (8, 8) is outside the drawn area.
  target->Graphics()->DrawPicture(*source, 0, 0, 8, 8, 0, 0, kOwnSize, kOwnSize);
  ExpectNear(target->Pixel(0, 0), 0x204060);
  ExpectNear(target->Pixel(7, 7), 0xffffff);
  ExpectNear(target->Pixel(0, 7), 0x204060);
  EXPECT_EQ(target->Pixel(8, 8), 0u);
  // Shrinking a flat picture keeps its colour.
  PicturePtr big = Filled(64, 48, 0x336699);
  PicturePtr small = NewPicture(5, 5);
  // The 64 x 48 source is squeezed to 5 x 5, unequal in the two directions.
  small->Graphics()->DrawPicture(*big, 0, 0, 5, 5, 0, 0, 64, 48);
  ExpectNear(small->Pixel(2, 2), 0x336699);
  ExpectNear(small->Pixel(4, 4), 0x336699);
}

TEST(Graphics, DrawingOntoItselfReadsTheOldPixels) {
  PicturePtr picture = Gradient(4, 1);
  // Shifting a picture right onto itself: (3, 0) gets the old (2, 0), red 20, not a value already
  // moved once.
  picture->Graphics()->DrawPicture(*picture, 1, 0);
  EXPECT_EQ(picture->Pixel(1, 0), RGB(0, 0, 0).Rgb());
  EXPECT_EQ(picture->Pixel(3, 0), RGB(20, 0, 0).Rgb());
}

TEST(Picture, CopySharesUntilWritten) {
  PicturePtr picture = Filled(3, 3, 0x112233);
  PicturePtr copy = picture->Copy();
  // The write to the original leaves the copy's pixel as it was.
  picture->SetPixel(0, 0, 0xffffff);
  EXPECT_EQ(copy->Pixel(0, 0), 0x112233u);
}

TEST(Hsv, ConvertsAndClamps) {
  // Hue is in turns from 0 to 1, with 1 wrapping to red; a value past 0 to 1 is clamped, and 0.25
  // x 255 = 63.75 rounds to 64.
  EXPECT_EQ(HSV(0, 0, 0.25), RGB(64, 64, 64));
  EXPECT_EQ(HSV(0, 0, 1), RGB(255, 255, 255));
  EXPECT_EQ(HSV(0, 0, -0.5), RGB(0, 0, 0));
  EXPECT_EQ(HSV(0, 0, 3), RGB(255, 255, 255));
  EXPECT_EQ(HSV(0, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(HSV(1.0 / 3, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(HSV(2.0 / 3, 1, 1), RGB(0, 0, 255));
  EXPECT_EQ(HSV(1, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(HSV(0.5, 0.5, 0.5), RGB(64, 128, 128));
}

// The crossfade: the overlay holds the outgoing frame, its mask the grey of the amount; drawn
// over the incoming frame it gives outgoing x (1 - amount) + incoming x amount.
struct CrossfadeCase {
  // The mask's grey as a fraction; HSV clamps it, so -0.3 acts as 0.
  double amount;
  // The mix expected, as 0xRRGGBB.
  uint32_t expected;
};

class MaskCrossfade : public testing::TestWithParam<CrossfadeCase> {};

TEST_P(MaskCrossfade, MixesInProportionToTheGrey) {
  const uint32_t outgoing = 0xc86414, incoming = 0x2850f0;
  PicturePtr overlay = Filled(16, 4, outgoing);
  PicturePtr composite = Filled(16, 4, incoming);
  // Mask(true) creates the mask, and asking again returns the same one.
  Picture* mask = overlay->Mask(true);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(overlay->Mask(true), mask);
  mask->Graphics()->SetForeColor(HSV(0, 0, GetParam().amount));
  mask->Graphics()->FillRect(0, 0, 16, 4);
  composite->Graphics()->DrawPicture(*overlay, 0, 0);
  ExpectNear(composite->Pixel(0, 0), GetParam().expected);
  ExpectNear(composite->Pixel(15, 3), GetParam().expected);

  // The same mask painted pixel by pixel (no uniform fill) gives the same result.
  PicturePtr slow = Filled(16, 4, incoming);
  // The same grey written with SetPixel instead of a uniform fill, which must match exactly, not
  // just within the tolerance.
  uint32_t grey = HSV(0, 0, GetParam().amount).Rgb();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) mask->SetPixel(x, y, grey);
  slow->Graphics()->DrawPicture(*overlay, 0, 0);
  EXPECT_EQ(slow->Pixel(7, 2), composite->Pixel(7, 2));
}

// With 0.25: red 200 x 0.75 + 40 x 0.25 = 160, green 100 x 0.75 + 80 x 0.25 = 95, blue 20 x 0.75 +
// 240 x 0.25 = 75, giving 0xa05f4b.
INSTANTIATE_TEST_SUITE_P(Amounts, MaskCrossfade,
                         testing::Values(CrossfadeCase{0, 0xc86414},
                                         CrossfadeCase{0.25, 0xa05f4b},  // .75 x out + .25 x in
                                         CrossfadeCase{0.5, 0x785a82},
                                         CrossfadeCase{1, 0x2850f0},
                                         CrossfadeCase{-0.3, 0xc86414}));

// The direct crossfade mixes rows in blocks and then a tail: every byte of either, at every
// width, is outgoing x (256 - keep) / 256 + incoming x keep / 256 rounded, keep being the mask's
// grey in 256ths.
TEST(DirectCrossfade, EveryByteOfBlocksAndTailsIsMixed) {
  // A fixed colour per position and seed, kept to 24 bits, so outgoing and incoming differ pixel
  // by pixel.
  auto pixel = [](int x, int y, int seed) {
    return uint32_t((x * 2654435761u + y * 40503u + seed * 97u) & 0xffffff);
  };
  // Widths from a single pixel up to 70 so rows of many lengths are mixed.
  for (int width : {1, 7, 8, 9, 17, 33, 70}) {
    for (double amount : {0.0, 0.16, 0.48, 0.96, 1.0}) {
      SCOPED_TRACE("width " + std::to_string(width) + ", amount " + std::to_string(amount));
      PicturePtr outgoing = NewPicture(width, 2), incoming = NewPicture(width, 2), target = NewPicture(width, 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
          outgoing->SetPixel(x, y, pixel(x, y, 1));
          incoming->SetPixel(x, y, pixel(x, y, 2));
        }
      // A false return is reported and that case skipped, as there is no result to check.
      if (!CrossfadeInto(*target, *outgoing, *incoming, amount)) {
        ADD_FAILURE() << "pictures of one size were not mixed";
        continue;
      }
      int mismatches = 0;
      // keep maps the grey from 0 to 255 onto 0 to 256: grey 255 gives 256, so amount 1 is exactly
      // the incoming frame; 0.96 gives grey 245 and keep 246.
      const unsigned grey = unsigned(std::lround(amount * 255)), keep = grey + (grey >> 7);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < width; ++x) {
          for (int shift : {0, 8, 16}) {
            const uint32_t from = Channel(pixel(x, y, 1), shift), to = Channel(pixel(x, y, 2), shift);
            // Example with amount 0.16: grey 41, keep 41; from 100 and to 200 give (21500 + 8200 +
            // 128) >> 8 = 116.
            const uint32_t expected = (from * (256 - keep) + to * keep + 128) >> 8;
            // Only the first mismatch is printed, so a wrong row does not flood the output.
            if (Channel(target->Pixel(x, y), shift) != expected && mismatches++ == 0)
              ADD_FAILURE() << "at x " << x << ", y " << y << ", channel shift " << shift << ": "
                            << Channel(target->Pixel(x, y), shift) << " instead of " << expected;
          }
        }
      }
      EXPECT_EQ(mismatches, 0);
    }
  }
}

TEST(Mask, FreshMaskCoversAndPartialMaskMixesPerPixel) {
  PicturePtr overlay = Filled(4, 1, 0xffffff);
  PicturePtr target = Filled(4, 1, 0x000000);
  // A fresh mask lets the overlay cover the target wholly.
  overlay->Mask(true);
  target->Graphics()->DrawPicture(*overlay, 0, 0);
  EXPECT_EQ(target->Pixel(3, 0), 0xffffffu);

  PicturePtr half = Filled(4, 1, 0x000000);
  Graphics& maskGraphics = *overlay->Mask()->Graphics();
  maskGraphics.SetForeColor(RGB(255, 255, 255));
  maskGraphics.FillRect(2, 0, 2, 1);  // right half leaves the destination
  half->Graphics()->DrawPicture(*overlay, 0, 0);
  EXPECT_EQ(half->Pixel(1, 0), 0xffffffu);
  EXPECT_EQ(half->Pixel(2, 0), 0x000000u);

  // The mask is scaled and cut with the picture.
  PicturePtr scaled = Filled(8, 1, 0x000000);
  // The source rectangle is the overlay's right half, where the mask is white, so nothing lands,
  // stretched to 4 wide or not.
  scaled->Graphics()->DrawPicture(*overlay, 0, 0, 4, 1, 2, 0, 2, 1);
  EXPECT_EQ(scaled->Pixel(0, 0), 0x000000u);
  EXPECT_EQ(scaled->Pixel(3, 0), 0x000000u);
}

TEST(Mask, WriteAfterUniformFillIsSeen) {
  PicturePtr overlay = Filled(2, 1, 0xffffff);
  Picture* mask = overlay->Mask(true);
  mask->Graphics()->SetForeColor(RGB(255, 255, 255));
  mask->Graphics()->FillRect(0, 0, 2, 1);
  mask->SetPixel(0, 0, 0);  // must end the uniform shortcut
  PicturePtr target = Filled(2, 1, 0);
  target->Graphics()->DrawPicture(*overlay, 0, 0);
  // The mask's black pixel shows the overlay; its white pixel leaves the target black.
  EXPECT_EQ(target->Pixel(0, 0), 0xffffffu);
  EXPECT_EQ(target->Pixel(1, 0), 0u);

  // Painting with QPainter ends it too.
  mask->Graphics()->FillRect(0, 0, 2, 1);
  mask->Graphics()->SetForeColor(RGB(0, 0, 0));
  // The oval reaches only pixel (0, 0), so that pixel shows the overlay and (1, 0) keeps the
  // target.
  mask->Graphics()->FillOval(-4, -2, 5, 5);
  PicturePtr painted = Filled(2, 1, 0);
  painted->Graphics()->DrawPicture(*overlay, 0, 0);
  EXPECT_EQ(painted->Pixel(0, 0), 0xffffffu);
  EXPECT_EQ(painted->Pixel(1, 0), 0u);
}

TEST(Effects, ZeroKeepsThePictureInANewOne) {
  PicturePtr picture = Gradient(5, 5);
  // Amount 0 still returns a separate picture, pixel for pixel the same.
  for (PicturePtr result : {picture->ChangeBrightnessAbsoluteMBS(0), picture->ChangeContrastMBS(0)}) {
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result.get(), picture.get());
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(result->Pixel(x, y), picture->Pixel(x, y));
  }
}

TEST(Effects, BrightnessGrowsWithTheAmountAndClamps) {
  PicturePtr picture = Filled(1, 1, 0x10807f);
  int previous = -1;
  for (double amount : {-40.0, -20.0, -10.0, 0.0, 10.0, 20.0, 40.0}) {
    SCOPED_TRACE(amount);
    // Green starts at 128 and must rise strictly with each amount.
    uint32_t p = picture->ChangeBrightnessAbsoluteMBS(amount)->Pixel(0, 0);
    EXPECT_GT(int(Channel(p, 8)), previous);
    previous = int(Channel(p, 8));
  }
  EXPECT_EQ(picture->ChangeBrightnessAbsoluteMBS(100)->Pixel(0, 0), 0xffffffu);
  EXPECT_EQ(picture->ChangeBrightnessAbsoluteMBS(-100)->Pixel(0, 0), 0x000000u);
  EXPECT_EQ(picture->ChangeBrightnessAbsoluteMBS(20)->Pixel(0, 0), 0x43b3b2u);  // + 51
  // 20 is 51 levels: 0x10 - 51 clamps at 0, 0x80 - 51 = 0x4d, 0x7f - 51 = 0x4c.
  EXPECT_EQ(picture->ChangeBrightnessAbsoluteMBS(-20)->Pixel(0, 0), 0x004d4cu);
  EXPECT_EQ(picture->Pixel(0, 0), 0x10807fu);  // the original stays
}

TEST(Effects, ContrastSpreadsFromGreyAndFlattensTowardIt) {
  PicturePtr picture = Filled(1, 1, 0x60a080);  // 96, 160, 128
  int previousSpread = -1;
  for (double amount : {-2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0}) {
    SCOPED_TRACE(amount);
    uint32_t p = picture->ChangeContrastMBS(amount)->Pixel(0, 0);
    // Green minus red measures the spread and must grow with the amount, while blue at 128 stays
    // put.
    int spread = int(Channel(p, 8)) - int(Channel(p, 16));
    EXPECT_GT(spread, previousSpread);
    previousSpread = spread;
    EXPECT_EQ(Channel(p, 0), 128u);  // mid-grey is the fixed point
  }
  // At -2 every channel goes to 128.
  EXPECT_EQ(picture->ChangeContrastMBS(-2)->Pixel(0, 0), 0x808080u);
  PicturePtr strong = Filled(1, 1, 0x40c080);  // 64, 192, 128
  // At 0.5 the distance from 128 grows by half: 64 becomes 32, 192 becomes 224.
  EXPECT_EQ(strong->ChangeContrastMBS(0.5)->Pixel(0, 0), 0x20e080u);
  EXPECT_EQ(strong->ChangeContrastMBS(1)->Pixel(0, 0), 0x00ff80u);  // clamped
  EXPECT_EQ(strong->ChangeContrastMBS(2)->Pixel(0, 0), 0x00ff80u);
}

}  // namespace
}  // namespace platform
