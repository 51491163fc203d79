#pragma once
// A real main window with numbered fixture clips for the preview player and preview picture
// tests. Each clip's frame n carries n in its colour (tests/support), so the frame the player
// shows is read back from a pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/window1.h"
#include "platform/media/picture.h"
#include "tests/support/support.h"

namespace playertest {

constexpr int kRed = 200;     // the fixed red of the numbered clip
constexpr int kWideRed = 100; // the fixed red of the wide clip
constexpr double kFps = 25;   // its rate
constexpr int kFrames = 50;   // two seconds
constexpr int kWidth = 160, kHeight = 120;

// Fixture movies made once for the whole program by the ffmpeg CLI.
struct Fixtures {
  testsupport::TempDir dir;
  std::filesystem::path numbered;  // 160 x 120, 25 fps, 50 frames
  std::filesystem::path wide;      // 320 x 90, same numbering, red kWideRed
  std::filesystem::path notMovie;  // a text file with a movie's extension
  bool ok = false;
};
const Fixtures& TheFixtures();

// The frame number a picture shows at its centre; -1 when it is no frame of that clip.
int FrameNumberOf(const platform::Picture& picture, int red = kRed);

class PlayerTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override { window.reset(); }

  static folderitemandPtr MakeClip(const std::filesystem::path& file, double startTime = 0);
  // Appends the clip and makes it the current one; the clip editor's redraw loads the player.
  folderitemandPtr Show(folderitemandPtr clip);
  folderitemandPtr AddClip(const std::filesystem::path& file, double startTime = 0) {
    return Show(MakeClip(file, startTime));
  }
  // The frame the preview player shows now.
  int FrameShown();
  // Drags on the timeline from its left edge to x, as the mouse does.
  void DragTimelineTo(int x);

  Window1& w() { return *window; }
  qtp& player() { return window->qtp1(); }

  std::unique_ptr<Window1> window;
};

}  // namespace playertest
