#pragma once
// A main window with clips made by the ffmpeg CLI, a scripted output folder and codec, and the
// output read back by decoding.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/window1.h"
#include "engine/folderitemand.h"
#include "platform/ui/dialogs.h"
#include "tests/support/support.h"

class QTimer;

// Members are public so that table rows can arrange a render.
class RenderTest : public ::testing::Test {
public:
  RenderTest();
  ~RenderTest() override;
  void SetUp() override;
  void TearDown() override;

  // A clip of `frames` frames at `fps` whose red channel is `red` and whose frame number is in
  // its green and blue (lossless PNG in .mov, so pixels read back exactly).
  std::filesystem::path MakeClip(const std::string& name, int red, int frames, double fps = 25,
                                 int width = 64, int height = 48);
  // A lossless clip whose pixels differ across the frame: red = 4x, green = 5y, blue = 8n.
  std::filesystem::path MakeGradientClip(const std::string& name, int frames);
  // A .mov holding only a sound track.
  std::filesystem::path MakeAudioOnly(const std::string& name, double seconds);
  // A file that does not open as a movie.
  std::filesystem::path MakeTextFile(const std::string& name);
  folderitemandPtr AddClip(const std::filesystem::path& file);
  // Sets the fields a render reads most often.
  void SetFields(const std::string& fps, const std::string& p1, const std::string& fading = "25",
                 const std::string& width = "64", const std::string& height = "48");
  // Clicks Start Processing with the output folder and a lossless codec scripted.
  void Render(const std::string& codec = "png");
  // The same script for the earlier renderer (Window1::ThisfunctionOLD).
  void RenderEarlier(const std::string& codec = "png");
  // Runs `action` from inside the render: at the n-th pass of the background task once the
  // output movie exists.
  void DuringRender(int passes, std::function<void()> action);
  // The window a render runs in, when not `window` (the program's main window, for instance).
  Window1& Rendering() const { return renderWindow ? *renderWindow : *window; }

  std::filesystem::path OutputFile(const std::string& name = "kovrel_output.mov") const {
    return output.Path() / name;
  }
  // Names of everything in the output folder, sorted.
  std::vector<std::string> OutputNames() const;
  std::vector<std::string> Messages() const { return dialogs->Messages(); }
  int Shown(const std::string& kind) const;

  // The output's frames as RGB24, with its size and count.
  struct Decoded {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0, frames = 0;
    // The pixel (r, g, b) at x, y of frame n.
    std::array<int, 3> Pixel(int n, int x, int y) const;
  };
  Decoded Decode(const std::string& name = "kovrel_output.mov") const;

  // The output as runs of clip frames, e.g. "a1-12 b1-13": each frame is told by its red
  // channel (one letter per hue) and its frame number; a frame of no clip is "?".
  static std::string Runs(const Decoded& out, const std::vector<std::pair<char, int>>& hues, int first = 0,
                          int count = -1);

  testsupport::TempDir clips;
  testsupport::TempDir output;
  std::unique_ptr<Window1> window;
  platform::ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<platform::Dialogs> previousDialogs;
  std::unique_ptr<QTimer> duringRender;
  Window1* renderWindow = nullptr;
};

// The colour of frame n of a clip made by MakeClip.
std::array<int, 3> ClipColor(int red, int n);
// The crossfade of two colours: outgoing x (1 - amount) + incoming x amount, per channel.
std::array<int, 3> Mix(const std::array<int, 3>& outgoing, const std::array<int, 3>& incoming, double amount);
// Every channel within `tolerance`.
::testing::AssertionResult Near(const std::array<int, 3>& actual, const std::array<int, 3>& expected,
                                int tolerance = 1);
