#pragma once
// A main window with clips made by the ffmpeg CLI, a scripted output folder and codec, and the
// output read back by decoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window1.h"
#include "engine/folderitemand.h"
#include "platform/dialogs.h"
#include "tests/support/support.h"

class RenderTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A clip of `frames` frames at `fps` whose red channel is `red` and whose frame number is in
  // its green and blue (lossless PNG in .mov, so pixels read back exactly).
  std::filesystem::path MakeClip(const std::string& name, int red, int frames, double fps = 25,
                                 int width = 64, int height = 48);
  folderitemandPtr AddClip(const std::filesystem::path& file);
  // Sets the fields a render reads most often.
  void SetFields(const std::string& fps, const std::string& p1, const std::string& fading = "25",
                 const std::string& width = "64", const std::string& height = "48");
  // Clicks Start Processing with the output folder and a lossless codec scripted.
  void Render(const std::string& codec = "png");

  std::filesystem::path OutputFile(const std::string& name = "kovrel_output.mov") const {
    return output.Path() / name;
  }
  // The output's frames as RGB24, with its size and count.
  struct Decoded {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0, frames = 0;
    // The pixel (r, g, b) at x, y of frame n.
    std::array<int, 3> Pixel(int n, int x, int y) const;
  };
  Decoded Decode(const std::string& name = "kovrel_output.mov") const;

  testsupport::TempDir clips;
  testsupport::TempDir output;
  std::unique_ptr<Window1> window;
  platform::ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<platform::Dialogs> previousDialogs;
};
