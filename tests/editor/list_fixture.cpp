/*
 * Implements the ListTest fixture and the shared list movies. SetUp installs scripted dialogs and
 * builds a Window1 whose handler callback appends each handler name to calls. TearDown destroys
 * the window, then restores the previous dialogs and resets a Module1 flag. The helpers make
 * placeholder files under the test's temporary folder and either push clips straight into
 * window->fft or pass files through the window's drop handler. ClipNames and Ran read the list and
 * the handler log back.
 */
#include "tests/editor/list_fixture.h"

#include <QTest>
#include <QWidget>
#include <algorithm>
#include <fstream>

#include "app/window1_qt.h"
#include "engine/module1.h"
#include "platform/ui/controls.h"

namespace {

// If the clip cannot be made, this records a non-fatal failure tagged with the file name and still
// returns the path.
std::filesystem::path MakeMovie(const testsupport::TempDir& dir, const std::string& name, int width, int height,
                                double fps) {
  std::filesystem::path file = dir / name;
  EXPECT_TRUE(testsupport::MakeNumberedClip(file, width, height, fps, 3, 200)) << name;
  return file;
}

}  // namespace

const ListMovies& SharedMovies() {
  // Function-local statics are built on the first call and kept until the program ends, so every
  // test shares these four files. dir is declared first, so it exists before any movie is written
  // into it.
  static testsupport::TempDir dir;
  static const ListMovies movies{MakeMovie(dir, "w64.mov", 64, 48, 25), MakeMovie(dir, "w80.mov", 80, 48, 25),
                                 MakeMovie(dir, "w96.mov", 96, 32, 29.97), MakeMovie(dir, "w64b.mov", 64, 48, 25)};
  return movies;
}

void ListTest::SetUp() {
  auto scripted = std::make_unique<platform::ScriptedDialogs>();
  // Keeps a raw pointer before ownership moves to the platform. It stays valid only while these
  // dialogs are installed, which is until TearDown swaps the old ones back.
  dialogs = scripted.get();
  previousDialogs_ = platform::SetDialogs(std::move(scripted));
  // The callback captures this, so calls collects every handler name the window's wiring runs for
  // the life of this test.
  window = std::make_unique<Window1>(
      [this](const std::string& handler, const platform::Control&) { calls.push_back(handler); });
}

void ListTest::TearDown() {
  // Resets the window first, so it is destroyed while the scripted dialogs are still the installed
  // ones.
  window.reset();
  platform::SetDialogs(std::move(previousDialogs_));
  // A static flag would otherwise carry a test's setting into the next test.
  Module1::scalingbeforeaddtomov = false;
}

void ListTest::ShowWindow() {
  window->Show();
  QWidget& top = window->Internals().Widget();
  top.activateWindow();
  // ASSERT_TRUE in a void helper only returns from the helper, so the calling test keeps running
  // after a failed wait.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
}

std::filesystem::path ListTest::Touch(const std::string& relativePath) {
  std::filesystem::path file = dir / relativePath;
  std::filesystem::create_directories(file.parent_path());
  // An existing file is left as it is. A new one gets a single byte.
  if (!std::filesystem::exists(file)) std::ofstream(file).put('x');
  return file;
}

void ListTest::AddClips(const std::vector<std::string>& names) {
  // Each name becomes a file through Touch and is appended to the list directly, bypassing the
  // drop handler.
  for (const std::string& name : names)
    window->fft.push_back(std::make_shared<folderitemand>(platform::FolderItem::FromPath(Touch(name))));
}

folderitemandPtr ListTest::AddMovieClip(const std::filesystem::path& movie) {
  auto clip = std::make_shared<folderitemand>(platform::FolderItem::FromPath(movie));
  window->fft.push_back(clip);
  return clip;
}

void ListTest::Drop(const std::vector<std::filesystem::path>& files) {
  std::vector<platform::FolderItemPtr> items;
  for (const auto& file : files) items.push_back(platform::FolderItem::FromPath(file));
  platform::DragItem drag(std::move(items));
  window->Event_DropObject(drag, 0);
}

std::vector<std::string> ListTest::ClipNames() const {
  std::vector<std::string> names;
  for (const folderitemandPtr& clip : window->fft) names.push_back(clip->name());
  return names;
}

bool ListTest::Ran(const std::string& handler) const {
  // Searches the whole log since SetUp, so a handler that ran several times still counts once.
  return std::find(calls.begin(), calls.end(), handler) != calls.end();
}
