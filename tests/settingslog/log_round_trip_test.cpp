// A log written by the writer reads back into the same settings, up to the writer's masks.
#include <gtest/gtest.h>

#include "platform/media/picture.h"
#include "tests/settingslog/log_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST_F(LogTest, AWrittenLogReadsBackIntoTheSameSettings) {
  // Four clips: a movie with a start time, a non-ASCII name with every option set, a name with
  // leading and trailing spaces that has only the second gettingthere and contrast -1, and a
  // missing file. After the write the list is cleared and every field overwritten, so everything
  // compared afterwards comes from the log.
  const fs::path movie = CopyMovie("clips/beach at night.mov");
  AddClip(movie)->startTime = 1.25;
  auto every = AddClip(Touch("clips/\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9t\xC3\xA9 [2].mov"));
  every->startTime = 0.5;
  every->gettingthere = {33.33, -12.5};
  every->incrementwithothermov = true;
  every->brightness = -100;
  every->contrast = 100;
  every->zoomv = 250;
  every->zoomx = 0;
  every->zoomy = 100;
  every->hasSolidColorNo = true;
  every->solidColor_bath = platform::ColorFromRgb(0x01FF80);
  auto secondOnly = AddClip(Touch("clips/  leading and trailing spaces  "));
  secondOnly->gettingthere = {0, 80};
  secondOnly->contrast = -1;
  AddClip(dir / "clips" / "never made.mp4");  // a missing file: a clip of duration 0 both ways
  SetFields({"4", "2.5", "", " 8 ", "mov mp4 m4v", "1280", "720", "100", "0.25", "\xC3\xA9"});
  // All clips sit in clips/, so the log written for the current clip goes there, where ClickOpen
  // reads it.
  window->curfile = 2;
  const std::vector<std::string> fields = Fields();
  const std::vector<std::string> clips = ClipSettings();

  window->Writelog();
  window->fft.clear();
  SetFields({"x", "x", "x", "x", "x", "x", "x", "x", "x", "x"});
  ClickOpen(dir / "clips" / "Kovrel log.txt");

  EXPECT_EQ(Fields(), fields);
  EXPECT_EQ(ClipSettings(), clips);
  ASSERT_EQ(window->fft.size(), 4u);
  EXPECT_EQ(window->fft[0]->f->Path(), movie);
  EXPECT_NEAR(window->fft[0]->duration, 0.12, 0.005);
  // The missing file comes back as a clip of duration 0, as it was before the write.
  EXPECT_EQ(window->fft[3]->duration, 0);
  EXPECT_EQ(window->curfile, 2) << "the editor stays at its index";
}

TEST_F(LogTest, ValuesComeBackAtTheWritersPrecisionAndColonsCutThem) {
  // The colon in a:b.mov cuts the name to a on reading, and the field mov:mp4 reads back as mov.
  auto clip = AddClip(Touch("a:b.mov"));
  // The start is logged at two decimals (1.257 gives 1.26) and gettingthere as 10. Zoom values
  // round to whole numbers: 150.6 gives 151, 20.4 gives 20, -3.6 gives -4.
  clip->startTime = 1.257;
  clip->gettingthere = {10.004, 0};
  clip->zoomv = 100.4;  // logged as 100: no zoom
  clip->zoomx = 30;
  auto zoomed = AddClip(Touch("z.mov"));
  zoomed->zoomv = 150.6;
  zoomed->zoomx = 20.4;
  zoomed->zoomy = -3.6;
  window->extensionsf().SetText("mov:mp4");
  window->Writelog();
  ClickOpen(dir / "Kovrel log.txt");

  EXPECT_EQ(window->extensionsf().Text(), "mov");
  EXPECT_EQ(ClipSettings(), (std::vector<std::string>{
                                "a start=1.26 gt=10/0 inc=0 b=0 c=0 zoom=100@30,50 solid=no",
                                "z.mov start=0 gt=0/0 inc=0 b=0 c=0 zoom=151@20,-4 solid=no",
                            }));
  // 100.4 is logged as Zoom:100 with X 30 and the default Y 50, and 100 reads back as no zoom.
  EXPECT_FALSE(window->fft[0]->iszoom());
}

}  // namespace
