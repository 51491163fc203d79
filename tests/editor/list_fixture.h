#pragma once
// A main window built for one clip-editor test, with scripted dialogs, a log of the handlers
// its wiring runs, and small movies made once for the whole program by the ffmpeg CLI.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window1.h"
#include "platform/ui/dialogs.h"
#include "tests/support/support.h"

// Movies shared by every test (never written to): 25 fps except where said.
struct ListMovies {
  std::filesystem::path w64;   // 64 x 48 at 25 fps
  std::filesystem::path w80;   // 80 x 48 at 25 fps
  std::filesystem::path w96;   // 96 x 32 at 29.97 fps
  std::filesystem::path w64b;  // 64 x 48 at 25 fps, a second file of the first width
};
const ListMovies& SharedMovies();

class ListTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the window and waits until it is exposed, so QtTest can click and type.
  void ShowWindow();

  // Empty files (no movies) at the top of the test's folder, made when missing.
  std::filesystem::path Touch(const std::string& relativePath);
  // Clips appended straight to the list (files that are no movies, duration 0).
  void AddClips(const std::vector<std::string>& names);
  folderitemandPtr AddMovieClip(const std::filesystem::path& movie);
  // Drops the files in this order through the window's drop handler.
  void Drop(const std::vector<std::filesystem::path>& files);

  std::vector<std::string> ClipNames() const;
  std::string Label() const { return window->fileeditprinttoscreen().Text(); }
  bool Ran(const std::string& handler) const;

  testsupport::TempDir dir;
  std::unique_ptr<Window1> window;
  std::vector<std::string> calls;
  platform::ScriptedDialogs* dialogs = nullptr;

private:
  std::unique_ptr<platform::Dialogs> previousDialogs_;
};
