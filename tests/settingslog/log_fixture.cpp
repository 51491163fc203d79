/*
 * Helpers for the settings-log tests: one small movie made on first use and copied into each
 * test's folder, whole-file read and write, a one-line text form of a clip's settings, and the
 * LogTest fixture. SetUp swaps in ScriptedDialogs before it builds the window. TearDown destroys
 * the window before it restores the previous dialogs, so the window never outlives the scripted
 * object it may call. ClickOpen queues the open dialog's answer before it pushes the button, and
 * the scripted queue needs that order.
 */
#include "tests/settingslog/log_fixture.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/module1.h"

const std::filesystem::path& SharedMovie() {
  // Both statics are built on the first call and shared by every later test. The folder is
  // declared first so it exists before the movie is made in it.
  static testsupport::TempDir dir;
  static const std::filesystem::path movie = [] {
    std::filesystem::path file = dir / "shared.mov";
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a lambda that returns a value. A
    // failed clip still returns its path, and later duration checks then fail.
    EXPECT_TRUE(testsupport::MakeNumberedClip(file, 64, 48, 25, 3, 200));
    return file;
  }();
  return movie;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  // A missing file gives an empty string, because the stream fails and the iterator range is
  // empty.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& file, const std::string& text) {
  // Parent folders are made first so tests can write into nested paths such as in/log.txt.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string Settings(const folderitemand& c) {
  // Example: a clip a.mov with start 2.5 and brightness -30 prints as a.mov start=2.5 gt=0/0 inc=0
  // b=-30 c=0 zoom=0@50,50 solid=no.
  std::ostringstream out;
  out << c.name() << " start=" << c.startTime << " gt=" << c.gettingthere[0] << "/" << c.gettingthere[1]
      << " inc=" << c.incrementwithothermov << " b=" << c.brightness << " c=" << c.contrast << " zoom=" << c.zoomv
      << "@" << c.zoomx << "," << c.zoomy << " solid=";
  // The colour appears only when hasSolidColorNo is set; otherwise it prints solid=no whatever
  // colour is stored. The channels are printed through int.
  if (c.hasSolidColorNo)
    out << int(c.solidColor_bath.red) << "," << int(c.solidColor_bath.green) << "," << int(c.solidColor_bath.blue);
  else
    out << "no";
  return out.str();
}

void LogTest::SetUp() {
  auto scripted = std::make_unique<platform::ScriptedDialogs>();
  dialogs = scripted.get();
  // dialogs keeps a raw pointer to the scripted object, which the dialog slot owns until TearDown
  // swaps it back out.
  previousDialogs_ = platform::SetDialogs(std::move(scripted));
  window = std::make_unique<Window1>();
}

void LogTest::TearDown() {
  // The window goes first, while the scripted dialogs it may use still exist.
  window.reset();
  platform::SetDialogs(std::move(previousDialogs_));
}

std::filesystem::path LogTest::CopyMovie(const std::string& relativePath) {
  std::filesystem::path file = dir / relativePath;
  std::filesystem::create_directories(file.parent_path());
  // overwrite_existing lets a test copy to the same path more than once.
  std::filesystem::copy_file(SharedMovie(), file, std::filesystem::copy_options::overwrite_existing);
  return file;
}

std::filesystem::path LogTest::Touch(const std::string& relativePath) {
  std::filesystem::path file = dir / relativePath;
  // An existing file is left as it is, so Touch never truncates a movie already copied there.
  if (!std::filesystem::exists(file)) WriteWholeFile(file, "x");
  return file;
}

folderitemandPtr LogTest::AddClip(const std::filesystem::path& file) {
  auto clip = std::make_shared<folderitemand>(platform::FolderItem::FromPath(file));
  // Clips are appended, so the list order is the order of the AddClip calls.
  window->fft.push_back(clip);
  return clip;
}

void LogTest::SetFields(const std::vector<std::string>& texts) {
  platform::TextField* fields[] = {&window->passf(0),     &window->passf(1), &window->passf(2),
                                   &window->passf(3),     &window->extensionsf(), &window->wwfield(),
                                   &window->HField(),     &window->gettingthere(), &window->haivy(),
                                   &window->haivy1()};
  // Exactly ten texts are required, one per field in the order of the array. An ASSERT in a void
  // helper stops only the helper, not the test.
  ASSERT_EQ(texts.size(), std::size(fields));
  for (size_t i = 0; i < texts.size(); ++i) fields[i]->SetText(texts[i]);
}

std::vector<std::string> LogTest::Fields() {
  return {window->passf(0).Text(),     window->passf(1).Text(), window->passf(2).Text(),
          window->passf(3).Text(),     window->extensionsf().Text(), window->wwfield().Text(),
          window->HField().Text(),     window->gettingthere().Text(), window->haivy().Text(),
          window->haivy1().Text()};
}

void LogTest::ClickOpen(const std::filesystem::path& file) {
  // The answer must be queued before Push, because the open dialog the push shows takes it from
  // the front of openAnswers.
  dialogs->openAnswers.push_back(platform::FolderItem::FromPath(file));
  window->logb1().Push();
}

void LogTest::ClickOpenCancelled() {
  // A null answer is what the scripted open dialog returns for a cancel.
  dialogs->openAnswers.push_back(nullptr);
  window->logb1().Push();
}

std::vector<std::string> LogTest::ClipSettings() const {
  std::vector<std::string> out;
  for (const folderitemandPtr& clip : window->fft) out.push_back(Settings(*clip));
  return out;
}
