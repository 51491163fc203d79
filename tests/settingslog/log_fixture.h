#pragma once
// A main window built for one settings-log test, with scripted dialogs, its own folder, and a
// small movie made once for the whole program by the ffmpeg CLI.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window1.h"
#include "platform/ui/dialogs.h"
#include "tests/support/support.h"

// A 64 x 48 movie of 3 frames at 25 fps, shared by every test (copied, never written to).
const std::filesystem::path& SharedMovie();

std::string ReadWholeFile(const std::filesystem::path& file);
void WriteWholeFile(const std::filesystem::path& file, const std::string& text);

// A clip's logged settings in one line, so that a table can state a whole clip at once.
std::string Settings(const folderitemand& clip);

class LogTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A copy of the shared movie at `relativePath` in the test's folder.
  std::filesystem::path CopyMovie(const std::string& relativePath);
  // A file that is no movie at `relativePath` (made when missing).
  std::filesystem::path Touch(const std::string& relativePath);
  folderitemandPtr AddClip(const std::filesystem::path& file);

  // Sets the ten logged fields in header order (passf 0..3, extensions, width, height,
  // gettingthere, Fading, Equal Fade Duration).
  void SetFields(const std::vector<std::string>& texts);
  std::vector<std::string> Fields();

  // Clicks "opn" with the open dialog answering `file` (none: cancel).
  void ClickOpen(const std::filesystem::path& file);
  void ClickOpenCancelled();
  std::vector<std::string> ClipSettings() const;

  testsupport::TempDir dir;
  std::unique_ptr<Window1> window;
  platform::ScriptedDialogs* dialogs = nullptr;

private:
  std::unique_ptr<platform::Dialogs> previousDialogs_;
};
