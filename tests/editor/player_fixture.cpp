/*
 * Builds the program-wide fixture movies once and reads a frame number back from the centre pixel
 * of a picture. It also implements PlayerTest. SetUp skips each test when the fixtures could not
 * be made. Show appends a clip, makes it current and triggers the clip editor's redraw.
 * DragTimelineTo sends a press, move and release sequence to the timeline widget.
 */
#include "tests/editor/player_fixture.h"

#include <QMouseEvent>
#include <fstream>

#include "platform/ui/controls_qt.h"
#include "platform/core/folderitem.h"

namespace playertest {

const Fixtures& TheFixtures() {
  // The lambda runs once, on the first call. Fixtures owns its TempDir, so the files live exactly
  // as long as the static.
  static const std::unique_ptr<Fixtures> fixtures = [] {
    auto made = std::make_unique<Fixtures>();
    made->numbered = made->dir / "numbered.mov";
    made->wide = made->dir / "wide.mov";
    made->notMovie = made->dir / "notes.mov";
    // Real text under a movie extension.
    std::ofstream(made->notMovie) << "this is no movie\n";
    // These encoder options are MJPEG at quantizer 2, a high-quality setting, and both clips use
    // them.
    const std::vector<std::string> sharp{"-c:v", "mjpeg", "-q:v", "2"};
    // && short-circuits, so the wide clip is not attempted when the numbered one fails. ok is
    // false in either failure case.
    made->ok = testsupport::MakeNumberedClip(made->numbered, kWidth, kHeight, kFps, kFrames, kRed, sharp) &&
               testsupport::MakeNumberedClip(made->wide, 320, 90, kFps, kFrames, kWideRed, sharp);
    return made;
  }();
  return *fixtures;
}

int FrameNumberOf(const platform::Picture& picture, int red) {
  // The shifts read the pixel as 0xRRGGBB, and each uint8_t cast keeps one byte. For example,
  // 0xC80A14 gives 0xC8, 0x0A and 0x14.
  const uint32_t rgb = picture.Pixel(picture.Width() / 2, picture.Height() / 2);
  return testsupport::FrameNumberFromColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), red);
}

void PlayerTest::SetUp() {
  // Skipping from SetUp skips the test body. window stays null, and TearDown's reset is harmless.
  if (!TheFixtures().ok) GTEST_SKIP() << "the ffmpeg CLI could not make the fixture clips";
  window = std::make_unique<Window1>();
}

folderitemandPtr PlayerTest::MakeClip(const std::filesystem::path& file, double startTime) {
  auto clip = std::make_shared<folderitemand>(platform::FolderItem::FromPath(file));
  clip->startTime = startTime;
  return clip;
}

folderitemandPtr PlayerTest::Show(folderitemandPtr clip) {
  window->fft.push_back(clip);
  // The index of the element just appended. After a third Show, size 3 gives curfile 2.
  window->curfile = int32_t(window->fft.size()) - 1;
  window->fileeditupdateinformationtofewplaces();
  return clip;
}

int PlayerTest::FrameShown() {
  platform::PicturePtr frame = player().FrameShown();
  // -1 when the player shows no frame at all.
  return frame ? FrameNumberOf(*frame) : -1;
}

void PlayerTest::DragTimelineTo(int x) {
  QWidget* bar = platform::WidgetOf(window->timeline1());
  const QPointF start(0, 8), end(x, 8);
  // Follows Qt's convention: the press and release name the changing button, and the move carries
  // only the held buttons. sendEvent delivers synchronously, so the timeline's handlers have run
  // before each next event.
  QMouseEvent press(QEvent::MouseButtonPress, start, bar->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(bar, &press);
  QMouseEvent move(QEvent::MouseMove, end, bar->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, end, bar->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(bar, &release);
}

}  // namespace playertest
