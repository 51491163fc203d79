// The clip record: construction from files, the zoom rectangle, the brightness/contrast/zoom
// chain and the shared solid-colour picture.
#include "engine/folderitemand.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/module1.h"
#include "platform/core/errors.h"
#include "platform/media/picture.h"
#include "tests/support/support.h"

namespace {

using platform::FolderItem;
using platform::PicturePtr;

// Every pixel different, so a shifted, swapped or re-ordered result shows.
PicturePtr Gradient(int width, int height) {
  // The picture is 32 bits deep, and the test helpers read each pixel as 0xRRGGBB. Red comes from
  // x * 4, green from y * 5 and blue from (x + y) * 2, each masked to 8 bits. For example, pixel
  // (10, 3) gets red 40, green 15 and blue 26. At 64 x 48 no channel wraps, because the largest
  // values are 252, 235 and 220.
  auto pic = platform::NewPicture(width, height, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pic->SetPixel(x, y, (uint32_t((x * 4) & 255) << 16) | (uint32_t((y * 5) & 255) << 8) |
                              uint32_t(((x + y) * 2) & 255));
  return pic;
}

// Four flat quarters: top-left red, top-right green, bottom-left blue, bottom-right white.
PicturePtr Quarters(int width, int height) {
  auto pic = platform::NewPicture(width, height, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The halves split by integer division, so at a width of 640 the right half starts at x =
      // 320. At an odd width such as 5, columns 2 to 4 count as right.
      bool right = x >= width / 2, bottom = y >= height / 2;
      pic->SetPixel(x, y, bottom ? (right ? 0xffffffu : 0x0000ffu) : (right ? 0x00ff00u : 0xff0000u));
    }
  return pic;
}

// Index of the first differing pixel, -1 when the pictures are equal in size and content.
long FirstDifference(const platform::Picture& a, const platform::Picture& b) {
  // A size mismatch reports index 0, so pictures of different sizes can never read as equal (-1).
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return long(y) * a.Width() + x;
  return -1;
}

class ClipRecord : public ::testing::Test {
protected:
  void SetUp() override {
    // solidcolorquicker is static state shared through Module1. It is cleared before and after
    // each test, so every getsolidcolor test starts with no shared picture and leaves none behind.
    Module1::solidcolorquicker = nullptr;
    // The file has a movie extension but holds plain text, so it cannot open as a movie. Record()
    // uses it by default.
    std::ofstream(dir / "notes.mov") << "not a movie at all\n";
  }
  void TearDown() override { Module1::solidcolorquicker = nullptr; }

  folderitemand Record(const std::string& name = "notes.mov") {
    return folderitemand(FolderItem::FromPath(dir / name));
  }

  testsupport::TempDir dir;
};

TEST_F(ClipRecord, FileThatIsNoMovieGivesInitialFieldsAndDurationZero) {
  std::ofstream(dir / "empty.mp4").flush();
  // A playlist naming a movie beside it is no movie of its own.
  ASSERT_TRUE(testsupport::MakeNumberedClip(dir / "seg.ts", 64, 48, 25, 50, 90));
  // The playlist is HLS text in a .mov file that names the segment beside it. The record still has
  // to come out as for a non-movie.
  std::ofstream(dir / "playlist.mov")
      << "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:2.0,\nseg.ts\n#EXT-X-ENDLIST\n";
  // missing.mov is never created. All four files, unreadable, empty, absent or a playlist, must
  // give the same starting fields.
  for (std::string file : {"notes.mov", "empty.mp4", "missing.mov", "playlist.mov"}) {
    SCOPED_TRACE(file);
    auto item = FolderItem::FromPath(dir / file);
    folderitemand clip(item);
    // The record holds on to the very FolderItem pointer it was given.
    EXPECT_EQ(clip.f, item);
    EXPECT_EQ(clip.name(), file);
    EXPECT_EQ(clip.duration, 0);
    EXPECT_EQ(clip.duration_hypo, 0);
    EXPECT_FALSE(clip.hasSolidColorNo);
    EXPECT_EQ(clip.solidColor_bath, platform::RGB(0, 0, 0));
    EXPECT_EQ(clip.gettingthere, (std::array<double, 2>{0, 0}));
    EXPECT_FALSE(clip.incrementwithothermov);
    EXPECT_EQ(clip.startTime, 0);
    EXPECT_EQ(clip.gw, nullptr);
    EXPECT_EQ(clip.timestep, 0);
    EXPECT_EQ(clip.frameduration, 0);
    EXPECT_EQ(clip.brightness, 0);
    EXPECT_EQ(clip.contrast, 0);
    EXPECT_EQ(clip.zoomv, 0);
    // The zoom placement starts at 50/50, which the ZoomSourceRect table shows centres the source
    // rectangle.
    EXPECT_EQ(clip.zoomx, 50);
    EXPECT_EQ(clip.zoomy, 50);
  }
}

TEST_F(ClipRecord, NoneFileThrowsNilObjectException) {
  // A null item throws instead of producing a record with no file.
  EXPECT_THROW(folderitemand(nullptr), platform::NilObjectException);
}

TEST_F(ClipRecord, DurationinSetsBothCopies) {
  auto clip = Record();
  clip.Durationin(3.5);
  EXPECT_EQ(clip.duration, 3.5);
  EXPECT_EQ(clip.duration_hypo, 3.5);
}

TEST_F(ClipRecord, MovieFileGivesItsDurationInSeconds) {
  struct Case {
    std::string file;
    double fps;
    int frames;
    double seconds;
  };
  // The second case is 30 frames at 30000/1001 fps, which gives 30 * 1001 / 30000 = 1.001 seconds,
  // within the 0.05 tolerance.
  for (const Case& c : {Case{"two.mov", 25, 50, 2.0}, Case{"ntsc.mp4", 30000.0 / 1001, 30, 1.001}}) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(testsupport::MakeNumberedClip(dir / c.file, 64, 48, c.fps, c.frames, 200));
    auto clip = Record(c.file);
    EXPECT_NEAR(clip.duration, c.seconds, 0.05);
    EXPECT_EQ(clip.duration_hypo, clip.duration);
  }
}

TEST_F(ClipRecord, GettingtherefIsThePercentageAsAFraction) {
  auto clip = Record();
  struct Case {
    double percent, fraction;
  };
  // Each percentage is simply divided by 100 with no clamping, so 150 gives 1.5 and -20 gives
  // -0.2.
  for (const Case& c : {Case{150, 1.5}, Case{0, 0}, Case{100, 1.0}, Case{-20, -0.2}, Case{33, 0.33}}) {
    SCOPED_TRACE(c.percent);
    // The second element is twice the first, so index 1 must return twice the fraction, which
    // proves the index picks the element.
    clip.gettingthere = {c.percent, c.percent * 2};
    EXPECT_DOUBLE_EQ(clip.gettingtheref(0), c.fraction);
    EXPECT_DOUBLE_EQ(clip.gettingtheref(1), c.fraction * 2);
  }
  // Only indices 0 and 1 are valid; both sides out of range throw.
  EXPECT_THROW(clip.gettingtheref(2), platform::OutOfBoundsException);
  EXPECT_THROW(clip.gettingtheref(-1), platform::OutOfBoundsException);
}

TEST(ZoomSourceRect, Table) {
  struct Case {
    int w, h;
    double zoomv, zoomx, zoomy;
    ZoomRect expected;
  };
  // From the rows: the width is w * 100 / zoom and x is (w - width) * zoomx / 100, with height and
  // y alike, and each is truncated at the end. For example, 640 at zoom 300 gives a width of
  // 213.33; at zoomx -1, x = 426.67 * -0.01 = -4.27, which truncates to -4.
  const Case cases[] = {
      {640, 480, 200, 50, 50, {160, 120, 320, 240}},   // centre quarter
      {640, 480, 200, 0, 100, {0, 240, 320, 240}},     // bottom-left quarter
      {640, 480, 200, 100, 0, {320, 0, 320, 240}},     // top-right quarter
      {640, 480, 50, 50, 50, {0, 0, 640, 480}},        // below 100 acts as 100
      {640, 480, 100, 0, 100, {0, 0, 640, 480}},
      {640, 480, 400, 50, 50, {240, 180, 160, 120}},
      {640, 480, 200, -50, 150, {-160, 360, 320, 240}},  // placement is not clamped
      {640, 480, 300, -1, 50, {-4, 160, 213, 160}},      // -4.27 truncates toward zero
      {321, 241, 200, 50, 50, {80, 60, 160, 120}},       // odd size: 80.25, 60.25, 160.5, 120.5
      {641, 481, 300, 50, 50, {213, 160, 213, 160}},     // sx from the unrounded width (213.67)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " zoom " << c.zoomv << " at " << c.zoomx
                                      << "/" << c.zoomy);
    // ZoomRect is compared as a whole, so x, y, width and height must all match exactly.
    EXPECT_EQ(ZoomSourceRect(c.w, c.h, c.zoomv, c.zoomx, c.zoomy), c.expected);
  }
}

TEST_F(ClipRecord, WithoutAdjustmentThePictureComesBackItself) {
  auto pic = Gradient(64, 48);
  auto clip = Record();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Zero, exactly 100, negatives and NaN all count as no zoom. With brightness and contrast still
  // zero, the chain returns the very same pointer, and a null picture passes through as null.
  for (double zoom : {0.0, 100.0, -5.0, -100.0, nan}) {
    SCOPED_TRACE(zoom);
    clip.zoomv = zoom;
    EXPECT_FALSE(clip.iszoom());
    EXPECT_EQ(clip.brightnesscontrastzoom(pic), pic);
    EXPECT_EQ(clip.zoominp(pic), pic);
    EXPECT_EQ(clip.brightnesscontrastzoom(nullptr), nullptr);
  }
  // Any other value counts as a zoom, including values below 100, even though the rectangle treats
  // those as 100.
  for (double zoom : {50.0, 1.0, 100.5, 200.0}) {
    SCOPED_TRACE(zoom);
    clip.zoomv = zoom;
    EXPECT_TRUE(clip.iszoom());
  }
}

TEST_F(ClipRecord, ZoomBelowHundredCopiesThePictureUnchanged) {
  auto pic = Gradient(64, 48);
  auto clip = Record();
  // Since 50 counts as a zoom, the chain runs. Its rectangle covers the whole picture, so the
  // result is a new picture with identical pixels.
  clip.zoomv = 50;
  auto zoomed = clip.brightnesscontrastzoom(pic);
  ASSERT_NE(zoomed, nullptr);
  EXPECT_NE(zoomed, pic);
  EXPECT_EQ(FirstDifference(*zoomed, *pic), -1);
}

TEST_F(ClipRecord, ZoomFillsTheFrameWithThePlacedArea) {
  struct Case {
    double zoomx, zoomy;
    uint32_t colour;
  };
  auto pic = Quarters(640, 480);
  auto clip = Record();
  // At zoom 200 the source is a 320 x 240 quarter. A placement of 0 or 100 on each axis pins it to
  // one corner, so the whole 640 x 480 output becomes that quarter's flat colour. For example,
  // 0/100 gives x = 0, y = 240, which is the bottom-left quarter, blue.
  clip.zoomv = 200;
  for (const Case& c : {Case{0, 100, 0x0000ffu}, Case{100, 0, 0x00ff00u}, Case{0, 0, 0xff0000u},
                        Case{100, 100, 0xffffffu}}) {
    SCOPED_TRACE(::testing::Message() << c.zoomx << "/" << c.zoomy);
    clip.zoomx = c.zoomx;
    clip.zoomy = c.zoomy;
    auto zoomed = clip.zoominp(pic);
    ASSERT_NE(zoomed, nullptr);
    ASSERT_EQ(zoomed->Width(), 640);
    ASSERT_EQ(zoomed->Height(), 480);
    // The sample points sit near each corner of the output and at its centre.
    for (auto [x, y] : {std::pair{4, 4}, {635, 4}, {4, 475}, {635, 475}, {320, 240}})
      EXPECT_EQ(zoomed->Pixel(x, y), c.colour) << "at " << x << "," << y;
  }
}

using Rgb = std::array<int, 3>;

Rgb At(const platform::Picture& pic, int x, int y) {
  // The channels are unpacked from the 0xRRGGBB layout, with red in bits 16 to 23.
  const uint32_t rgb = pic.Pixel(x, y);
  return {int(rgb >> 16) & 0xff, int(rgb >> 8) & 0xff, int(rgb & 0xff)};
}

// Quarters of known colours: top-left (100, 50, 200), bottom-right (180, 90, 30).
PicturePtr KnownQuarters() {
  auto pic = platform::NewPicture(64, 48, 32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool right = x >= 32, bottom = y >= 24;
      pic->SetPixel(x, y, bottom ? (right ? 0xb45a1eu : 0x285078u) : (right ? 0x0a141eu : 0x6432c8u));
    }
  return pic;
}

// Expected colours worked out by hand: brightness b adds 2.55 b to every channel, contrast c
// stretches each channel's distance from 128 by 1 + c / 50 (flattens it by 1 + c / 100 when c is
// negative), each rounded and clamped to 0..255, brightness first; a zoom of 200 at X 0, Y 0
// fills the frame with the top-left quarter.
TEST_F(ClipRecord, BrightnessThenContrastThenZoomOnNewPictures) {
  struct Case {
    int brightness, contrast;
    double zoomv;
    Rgb topLeft, bottomRight;
  };
  // Brightness before contrast, traced for {40, 50}: the top-left (100, 50, 200) plus 102 becomes
  // (202, 152, 255) after clamping. Doubling each channel's distance from 128 then gives (255,
  // 176, 255). At contrast -100 the factor is 0, so every channel lands on 128.
  const Case cases[] = {
      {40, 0, 0, {202, 152, 255}, {255, 192, 132}},
      {0, 50, 0, {72, 0, 255}, {232, 52, 0}},
      {-40, 25, 0, {0, 0, 83}, {53, 0, 0}},
      {40, 50, 0, {255, 176, 255}, {255, 255, 136}},  // contrast first would give (174, 102, 255)
      {100, -100, 0, {128, 128, 128}, {128, 128, 128}},
      {0, -50, 0, {114, 89, 164}, {154, 109, 79}},
      {60, 10, 0, {255, 218, 255}, {255, 255, 194}},
      {0, 0, 200, {100, 50, 200}, {100, 50, 200}},
      {40, 50, 200, {255, 176, 255}, {255, 176, 255}},
      {0, -50, 50, {114, 89, 164}, {154, 109, 79}},  // a zoom below 100 copies the whole picture
  };
  const auto pic = KnownQuarters();
  // A copy taken before any case runs lets each case check that the input was left untouched.
  const auto before = pic->Copy();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "b " << c.brightness << " c " << c.contrast << " z " << c.zoomv);
    // A fresh record for each case keeps one case's settings from leaking into the next.
    auto clip = Record();
    clip.brightness = c.brightness;
    clip.contrast = c.contrast;
    clip.zoomv = c.zoomv;
    clip.zoomx = 0;
    clip.zoomy = 0;
    auto result = clip.brightnesscontrastzoom(pic);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, pic);
    ASSERT_EQ(result->Width(), 64);
    ASSERT_EQ(result->Height(), 48);
    for (auto [x, y] : {std::pair{0, 0}, {4, 4}, {31, 23}}) EXPECT_EQ(At(*result, x, y), c.topLeft) << x << "," << y;
    for (auto [x, y] : {std::pair{32, 24}, {60, 44}, {63, 47}})
      EXPECT_EQ(At(*result, x, y), c.bottomRight) << x << "," << y;
    EXPECT_EQ(FirstDifference(*pic, *before), -1) << "the input was drawn into";
  }
}

TEST_F(ClipRecord, AdjustmentOnNonePictureThrows) {
  auto clip = Record();
  // Once any adjustment is set, a null picture throws instead of passing through as it does with
  // none.
  clip.contrast = 10;
  EXPECT_THROW(clip.brightnesscontrastzoom(nullptr), platform::NilObjectException);
}

bool AllPixels(const platform::Picture& pic, uint32_t rgb) {
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x)
      if (pic.Pixel(x, y) != rgb) return false;
  return true;
}

TEST_F(ClipRecord, SolidColourPictureIsSharedAndRefilledByEveryClip) {
  auto red = Record();
  red.solidColor_bath = platform::RGB(255, 0, 0);
  auto blue = Record();
  blue.solidColor_bath = platform::RGB(0, 0, 255);

  auto first = red.getsolidcolor(64, 48);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 64);
  EXPECT_EQ(first->Height(), 48);
  EXPECT_TRUE(AllPixels(*first, 0xff0000u));

  // With the same size, the shared picture is reused and refilled in the caller's colour, so the
  // picture the red clip got now shows blue. A caller that needs to keep its colour must copy it.
  auto second = blue.getsolidcolor(64, 48);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Module1::solidcolorquicker, first);
  EXPECT_TRUE(AllPixels(*first, 0x0000ffu));
}

TEST_F(ClipRecord, SolidColourPictureOfAnotherSizeReplacesTheShared) {
  auto red = Record();
  red.solidColor_bath = platform::RGB(255, 0, 0);
  auto blue = Record();
  blue.solidColor_bath = platform::RGB(0, 0, 255);

  auto old = blue.getsolidcolor(64, 48);
  struct Size {
    int w, h;
  };
  // The sizes change width only, then both, then height only. Each differs from the one before, so
  // every call must replace the shared picture.
  for (Size s : {Size{32, 48}, Size{32, 24}, Size{64, 24}}) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
    // The shared pointer is read before each call, so the new picture can be checked against
    // whichever one it replaced.
    auto previous = Module1::solidcolorquicker;
    auto fresh = red.getsolidcolor(s.w, s.h);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, previous);
    EXPECT_EQ(fresh->Width(), s.w);
    EXPECT_EQ(fresh->Height(), s.h);
    EXPECT_TRUE(AllPixels(*fresh, 0xff0000u));
  }
  // Replacing the shared picture leaves earlier pictures alone: the 64 x 48 one keeps its size and
  // its blue fill.
  EXPECT_EQ(old->Width(), 64);
  EXPECT_EQ(old->Height(), 48);
  EXPECT_TRUE(AllPixels(*old, 0x0000ffu)) << "an older picture changed";
}

TEST_F(ClipRecord, SolidColourOfNoSizeThrowsInsteadOfCrashing) {
  auto clip = Record();
  // A zero or negative dimension throws NilObjectException rather than making a picture.
  EXPECT_THROW(clip.getsolidcolor(0, 10), platform::NilObjectException);
  EXPECT_THROW(clip.getsolidcolor(10, -1), platform::NilObjectException);
}

}  // namespace
