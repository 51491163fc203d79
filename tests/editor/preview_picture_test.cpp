// The brightness, contrast and zoom preview through the real main window: when it shows, where
// it goes, what it is made from, and the cache that keeps it from being remade.
#include <algorithm>

#include "platform/media/movie.h"
#include "tests/editor/player_fixture.h"

namespace playertest {
namespace {

class PreviewPictureTest : public PlayerTest {
protected:
  canvasand& canvas() { return w().Canvas1(); }
  const brightnesscontrastcont& cache() { return *w().lastbrightnesscontrast; }

  // Sets the controls as the user leaves them (quietly, so no handler of theirs runs), then
  // updates the preview.
  void Adjust(int brightness, int contrast, const std::string& zoom = "", const std::string& zoomx = "50",
              const std::string& zoomy = "50") {
    w().bslider().valuea(brightness);
    w().cslider().valuea(contrast);
    w().zoomf().Texta(zoom);
    w().zoomxfield().Texta(zoomx);
    w().zoomyfield().Texta(zoomy);
    w().brightnesscontrastzoomupdate();
  }
};

TEST_F(PreviewPictureTest, NoActiveAdjustmentHidesTheCanvasAndForgetsTheCache) {
  AddClip(TheFixtures().numbered, 0.4);
  for (const char* zoom : {"0", "100", "", "-5", "abc"}) {
    SCOPED_TRACE(zoom);
    Adjust(30, 0);
    ASSERT_TRUE(canvas().Visible());
    ASSERT_FALSE(cache().filepath.empty());
    Adjust(0, 0, zoom, "10", "90");
    EXPECT_FALSE(canvas().Visible());
    EXPECT_TRUE(cache().filepath.empty());
  }
}

TEST_F(PreviewPictureTest, AnAdjustmentShowsTheAdjustedFrameSixPixelsBelowThePlayer) {
  folderitemandPtr clip = MakeClip(TheFixtures().numbered, 0.4);
  clip->brightness = 40;
  Show(clip);  // the redraw sets the sliders from the clip and updates the preview
  ASSERT_TRUE(canvas().pp);
  EXPECT_TRUE(canvas().Visible());
  const qtp& p = player();
  EXPECT_EQ(canvas().Top(), p.Top() + p.Height() + 6);
  EXPECT_EQ(canvas().Width(), p.Width());
  EXPECT_EQ(canvas().Height(), int(double(kHeight) / kWidth * p.Width()));
  EXPECT_EQ(cache().filepath, clip->f->AbsolutePath());
  EXPECT_EQ(cache().brightness, 40);

  platform::PicturePtr frame = player().FrameShown();
  ASSERT_TRUE(frame);
  ASSERT_EQ(FrameNumberOf(*frame), 10);
  const uint32_t raw = frame->Pixel(kWidth / 2, kHeight / 2);
  const uint32_t shown = canvas().pp->Pixel(kWidth / 2, kHeight / 2);
  // Brightness 40 adds 2.55 x 40 = 102 to every channel, clamped at 255.
  for (int shift : {0, 8, 16}) {
    SCOPED_TRACE(shift);
    EXPECT_EQ(int((shown >> shift) & 0xff), std::min(int((raw >> shift) & 0xff) + 102, 255));
  }
  // The canvas shows the picture fitted to it.
  EXPECT_EQ(canvas().Surface()->Pixel(canvas().Width() / 2, canvas().Height() / 2), shown);

  // A clip of another aspect moves the canvas with the player's new bottom edge.
  folderitemandPtr wide = MakeClip(TheFixtures().wide, 0.4);
  wide->brightness = 50;
  Show(wide);
  EXPECT_EQ(canvas().Top(), p.Top() + p.Height() + 6);
  EXPECT_EQ(canvas().Height(), int(90.0 / 320 * p.Width()));
}

TEST_F(PreviewPictureTest, TheCacheRemakesThePictureOnlyWhenItsInputsChange) {
  AddClip(TheFixtures().numbered, 0.4);
  Adjust(40, 0);
  platform::PicturePtr made = canvas().pp;
  ASSERT_TRUE(made);

  // Moving the player does not remake the picture.
  w().timeline1_setTime(w().timeline1(), 0.9);
  w().brightnesscontrastzoomupdate();
  EXPECT_EQ(canvas().pp, made);

  // Without an active zoom the X and Y fields are not part of the test.
  Adjust(40, 0, "", "10", "90");
  EXPECT_EQ(canvas().pp, made);

  struct Step {
    const char* name;
    int brightness, contrast;
    const char* zoom;
    const char* zoomx;
    bool remade;
  };
  const Step steps[] = {
      {"contrast", 40, 20, "", "50", true},      {"same again", 40, 20, "", "50", false},
      {"brightness", -40, 20, "", "50", true},   {"zoom on", -40, 20, "200", "50", true},
      {"zoom X with zoom on", -40, 20, "200", "20", true}, {"same zoom", -40, 20, "200", "20", false},
      {"zoom 50 is active", -40, 20, "50", "20", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    platform::PicturePtr before = canvas().pp;
    Adjust(step.brightness, step.contrast, step.zoom, step.zoomx);
    EXPECT_EQ(canvas().pp != before, step.remade);
    EXPECT_TRUE(canvas().Visible());
  }
}

TEST_F(PreviewPictureTest, AZoomBelow100ShowsTheFrameUnzoomed) {
  AddClip(TheFixtures().numbered, 0.8);
  Adjust(0, 0, "50", "0", "0");
  ASSERT_TRUE(canvas().Visible());
  ASSERT_TRUE(canvas().pp);
  platform::PicturePtr frame = player().FrameShown();
  ASSERT_TRUE(frame);
  EXPECT_EQ(FrameNumberOf(*canvas().pp), 20);
  for (int x : {0, kWidth / 2, kWidth - 1})
    for (int y : {0, kHeight - 1}) EXPECT_EQ(canvas().pp->Pixel(x, y), frame->Pixel(x, y)) << x << "," << y;
}

TEST_F(PreviewPictureTest, AZoomAbove100TakesTheFrameFromTheClipsFileOtherAdjustmentsFromThePlayersMovie) {
  AddClip(TheFixtures().numbered, 0.4);
  // Give the player another movie than its clip's file, so the source of the frame shows.
  player().moviep = platform::Movie::Open(TheFixtures().wide);
  ASSERT_TRUE(player().moviep);
  Adjust(0, 0, "50");
  ASSERT_TRUE(canvas().pp);
  EXPECT_EQ(FrameNumberOf(*canvas().pp, kWideRed), 10) << "from the player's movie";
  Adjust(0, 0, "200");
  ASSERT_TRUE(canvas().pp);
  EXPECT_EQ(FrameNumberOf(*canvas().pp, kRed), 10) << "from a fresh opening of the clip's file";
}

TEST_F(PreviewPictureTest, TwoClipsOfOneFileWithTheSameValuesShareThePicture) {
  folderitemandPtr first = MakeClip(TheFixtures().numbered, 0.2);
  folderitemandPtr second = MakeClip(TheFixtures().numbered, 1.4);
  first->brightness = second->brightness = 35;
  Show(first);
  platform::PicturePtr made = canvas().pp;
  ASSERT_TRUE(made);
  Show(second);
  EXPECT_EQ(player().ff, second);
  EXPECT_EQ(canvas().pp, made) << "no new picture for the same path and values";
}

TEST_F(PreviewPictureTest, WithoutAClipOrAMovieAnActiveUpdateLeavesThePreviewAsItWas) {
  // No clip at all.
  Adjust(60, 0);
  EXPECT_FALSE(canvas().pp);
  EXPECT_TRUE(cache().filepath.empty());

  AddClip(TheFixtures().numbered);
  Adjust(60, 0);
  platform::PicturePtr made = canvas().pp;
  ASSERT_TRUE(made);

  // A clip whose file is no movie: there is no frame to adjust.
  folderitemandPtr notMovie = MakeClip(TheFixtures().notMovie);
  notMovie->brightness = 25;
  Show(notMovie);
  EXPECT_EQ(canvas().pp, made);
  EXPECT_TRUE(canvas().Visible());

  // A current index past the end of the list.
  w().curfile = 7;
  Adjust(-60, 10);
  EXPECT_EQ(canvas().pp, made);
  w().fft.clear();
  w().curfile = 0;
  Adjust(-60, 20, "300");
  EXPECT_EQ(canvas().pp, made);
}

TEST(CanvasandDraw, FitsThePictureToTheCanvasKeepingItsAspectAtTheTopLeft) {
  struct Case {
    int pictureWidth, pictureHeight;
    // On a 278 x 113 canvas; a fraction is dropped, but a size that is whole in exact arithmetic
    // stays whole (100 x 113/50 is 225.99999999999997 in doubles).
    int drawnWidth, drawnHeight;
  };
  for (const Case& c : {Case{100, 50, 226, 113}, Case{278, 100, 278, 100}, Case{556, 113, 278, 56}, Case{10, 113, 10, 113}}) {
    SCOPED_TRACE(std::to_string(c.pictureWidth) + "x" + std::to_string(c.pictureHeight));
    canvasand canvas;
    canvas.SetBounds(0, 0, 278, 113);
    platform::PicturePtr picture = platform::NewPicture(c.pictureWidth, c.pictureHeight, 32);
    picture->Graphics()->SetForeColor(platform::ColorFromRgb(0x3366CC));
    picture->Graphics()->FillRect(0, 0, c.pictureWidth, c.pictureHeight);
    canvas.Setbackdrop(picture);
    EXPECT_EQ(canvas.pp, picture);
    platform::PicturePtr surface = canvas.Surface();
    EXPECT_EQ(surface->Pixel(c.drawnWidth - 1, c.drawnHeight - 1), 0x3366CCu);
    if (c.drawnWidth < 278) {
      EXPECT_EQ(surface->Pixel(c.drawnWidth, 0), 0xFFFFFFu);
    }
    if (c.drawnHeight < 113) {
      EXPECT_EQ(surface->Pixel(0, c.drawnHeight), 0xFFFFFFu);
    }
  }
}

}  // namespace
}  // namespace playertest
