// The settings log writer: the exact text, the never-overwrite name, and when nothing is written.
#include <gtest/gtest.h>

#include "platform/ui/events.h"
#include "platform/media/picture.h"
#include "settingslog/settings_log_format.h"
#include "tests/settingslog/log_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

// Collects every file under root whose name contains Kovrel log, numbered names such as
// o00001Kovrel log.txt included.
std::vector<fs::path> LogsUnder(const fs::path& root) {
  std::vector<fs::path> logs;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.path().filename().string().find("Kovrel log") != std::string::npos) logs.push_back(entry.path());
  return logs;
}

TEST_F(LogTest, WritesTheKnownSetupLineForLineIntoTheCurrentClipsFolder) {
  // curfile 1 is the clip in a/, so the log goes into a/ only, yet every clip of the list gets a
  // block, numbered from File 1.
  AddClip(Touch("b/two clip.mov"));  // another folder, every setting at its initial value
  auto full = AddClip(CopyMovie("a/\xC3\xA9t\xC3\xA9.mov"));
  // Worked values: start 1.257 is written as 1.26, zoom 150.4 as 150 and zoom X 20.6 as 21, and
  // 0xFF8000 gives Red 255, Green 128, Blue 0.
  full->startTime = 1.257;
  full->gettingthere = {0, 80};
  full->incrementwithothermov = true;
  full->brightness = -30;
  full->contrast = 12;
  full->zoomv = 150.4;
  full->zoomx = 20.6;
  full->zoomy = 0;
  full->hasSolidColorNo = true;
  full->solidColor_bath = platform::ColorFromRgb(0xFF8000);
  auto leftOut = AddClip(dir / "a" / "missing.mov");
  // A negative first gettingthere alone, zoom exactly 100 and a colour without the solid flag
  // write nothing beyond name and start.
  leftOut->startTime = 3;
  leftOut->gettingthere = {-20, 0};
  leftOut->zoomv = 100;
  leftOut->zoomx = 10;
  leftOut->solidColor_bath = platform::ColorFromRgb(0x123456);  // not a solid-colour clip
  // Field values are written as given, spaces, colons and empty values included.
  SetFields({"5", " 2.5 ", "", "1", "mov:mp4", "640", "480", "30", "0.5", ""});
  window->curfile = 1;

  window->logb().Push();

  EXPECT_EQ(ReadWholeFile(dir / "a" / "Kovrel log.txt"),
            "p1:5\n"
            "p2: 2.5 \n"
            "p3:\n"
            "p4:1\n"
            "------------\n"
            "Extensions:mov:mp4\n"
            "------------\n"
            "Output Width:640\n"
            "Output Height:480\n"
            "------------\n"
            "gettingthere:30\n"
            "Fading:0.5\n"
            "Equal Fade Duration:\n"
            "------------\n"
            "________________________\n"
            "3 files...\n"
            "------------\n"
            "File 1:two clip.mov\n"
            "file start:0\n"
            "///////////\n"
            "File 2:\xC3\xA9t\xC3\xA9.mov\n"
            "file start:1.26\n"
            "file gettingthere:0\n"
            "file gettingthere 2:80\n"
            "Increment with other mov:Checked\n"
            "Brightness:-30\n"
            "Contrast:12\n"
            "Zoom:150\n"
            "Zoom X:21\n"
            "Zoom Y:0\n"
            "Is Solid Color:Yes\n"
            "Red:255\n"
            "Green:128\n"
            "Blue:0\n"
            "///////////\n"
            "File 3:missing.mov\n"
            "file start:3\n"
            "///////////\n");
  EXPECT_EQ(LogsUnder(dir.Path()).size(), 1u) << "only the current clip's folder gets a log";
  EXPECT_TRUE(dialogs->shown.empty()) << "the writer shows nothing";
}

TEST(SettingsLogClipBlock, WritesEachOptionalGroupOnlyWhenItsConditionHolds) {
  // SettingsLogClipBlock(6, clip) names the block File 7, so the index counts from 0. In these
  // cases the gettingthere pair is written when either value is positive, at two decimals (12.345
  // gives 12.35), and not for a negative first alone. Zoom is written only above 100, with X and
  // Y. The colour is written whenever hasSolidColorNo is set, black included.
  struct Case {
    const char* what;
    void (*set)(folderitemand&);
    std::vector<std::string> middle;  // the lines between "file start:0" and the end line
  };
  const Case cases[] = {
      {"initial values", [](folderitemand&) {}, {}},
      {"second gettingthere only", [](folderitemand& c) { c.gettingthere = {0, 80}; },
       {"file gettingthere:0", "file gettingthere 2:80"}},
      {"first gettingthere only", [](folderitemand& c) { c.gettingthere = {12.345, 0}; },
       {"file gettingthere:12.35", "file gettingthere 2:0"}},
      {"negative first with positive second", [](folderitemand& c) { c.gettingthere = {-5, 3}; },
       {"file gettingthere:-5", "file gettingthere 2:3"}},
      {"negative first alone", [](folderitemand& c) { c.gettingthere = {-20, 0}; }, {}},
      {"zoom 100", [](folderitemand& c) { c.zoomv = 100; }, {}},
      {"zoom below 100", [](folderitemand& c) { c.zoomv = 50; }, {}},
      {"zoom just over 100", [](folderitemand& c) { c.zoomv = 100.4; }, {"Zoom:100", "Zoom X:50", "Zoom Y:50"}},
      {"brightness and contrast", [](folderitemand& c) { c.brightness = 100, c.contrast = -100; },
       {"Brightness:100", "Contrast:-100"}},
      {"solid black", [](folderitemand& c) { c.hasSolidColorNo = true; },
       {"Is Solid Color:Yes", "Red:0", "Green:0", "Blue:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the name and the settings go into the block; the file itself is not opened here.
    folderitemand clip(platform::FolderItem::FromPath("/nowhere/k.mov"));
    c.set(clip);
    std::vector<std::string> expected{"File 7:k.mov", "file start:0"};
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    expected.push_back("///////////");
    EXPECT_EQ(SettingsLogClipBlock(6, clip), expected);
  }
}

// Each later write takes the next free name, o00001 then o00002 before Kovrel log.txt, and the
// first log keeps its first text.
TEST_F(LogTest, NeverOverwritesAnEarlierLog) {
  AddClip(Touch("one.mov"));
  window->passf(0).SetText("first");
  window->Writelog();
  const std::string first = ReadWholeFile(dir / "Kovrel log.txt");
  window->passf(0).SetText("second");
  window->Writelog();
  window->passf(0).SetText("third");
  window->Writelog();

  EXPECT_EQ(ReadWholeFile(dir / "Kovrel log.txt"), first);
  EXPECT_EQ(first.substr(0, 9), "p1:first\n");
  EXPECT_EQ(ReadWholeFile(dir / "o00001Kovrel log.txt").substr(0, 10), "p1:second\n");
  EXPECT_EQ(ReadWholeFile(dir / "o00002Kovrel log.txt").substr(0, 9), "p1:third\n");
}

TEST_F(LogTest, WritesNothingWithoutACurrentClipOrAFolderToWriteIn) {
  // No log and no message when the list is empty, when curfile is outside 0..size-1, or when the
  // current clip's folder does not exist.
  struct Case {
    const char* what;
    std::vector<fs::path> clips;
    int32_t curfile;
  };
  const Case cases[] = {
      {"empty clip list", {}, 0},
      {"index past the end of the list (left there by a render)", {Touch("one.mov")}, 1},
      {"negative index", {Touch("one.mov")}, -1},
      {"current clip's folder is gone", {dir / "gone" / "clip.mov"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is rebuilt for each case; the log search covers the whole test folder, so a log
    // written anywhere would be caught.
    window->fft.clear();
    for (const fs::path& clip : c.clips) AddClip(clip);
    window->curfile = c.curfile;
    window->logb().Push();
    EXPECT_TRUE(LogsUnder(dir.Path()).empty());
    EXPECT_TRUE(dialogs->shown.empty());
  }
}

TEST_F(LogTest, ALineBreakInANameOrFieldCannotShiftTheLinesAfterIt) {
  // A line break in a name or field is written as a space, so the block after it keeps its place
  // and reads back with brightness 40.
  AddClip(Touch("two\nlines.mov"));
  AddClip(Touch("after.mov"))->brightness = 40;
  window->extensionsf().SetText("mov\rmp4");
  window->Writelog();
  const std::string text = ReadWholeFile(dir / "Kovrel log.txt");
  EXPECT_NE(text.find("\nExtensions:mov mp4\n"), std::string::npos);
  EXPECT_NE(text.find("\nFile 1:two lines.mov\nfile start:0\n///////////\nFile 2:after.mov\n"), std::string::npos);

  ClickOpen(dir / "Kovrel log.txt");
  ASSERT_EQ(window->fft.size(), 2u);
  EXPECT_EQ(window->fft[1]->name(), "after.mov");
  EXPECT_EQ(window->fft[1]->brightness, 40);
}

// A log cut off by a write that failed (here at the file size limit the kernel enforces) is
// removed, without a message, so that no later read takes a part of the mix for the whole; an
// earlier log and a log that fits stay.
TEST_F(LogTest, ALogNotWrittenWholeIsRemovedSilently) {
  // Forty clips with distinct brightness make the log longer than 1000 bytes, so limits can fall
  // inside the header and inside the clip blocks.
  for (int i = 0; i < 40; ++i) AddClip(Touch("clip " + std::to_string(i) + ".mov"))->brightness = i;
  window->Writelog();
  const std::string whole = ReadWholeFile(dir / "Kovrel log.txt");
  ASSERT_GT(whole.size(), 1000u);
  struct Case {
    const char* what;
    uint64_t limit;
    bool kept;
  };
  const Case cases[] = {
      {"nothing can be written", 0, false},
      {"the limit falls in the header", 40, false},
      {"the limit falls in the clip blocks", whole.size() / 2, false},
      {"one byte short", whole.size() - 1, false},
      {"room for exactly the log", whole.size(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The limit holds only inside this scope, so it covers the push and not the reads after it.
      testsupport::FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.Applied());
      window->logb().Push();
    }
    // The second log goes to o00001; it stays only when the limit is the whole size, and then its
    // bytes equal the first log's.
    EXPECT_EQ(fs::exists(dir / "o00001Kovrel log.txt"), c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadWholeFile(dir / "o00001Kovrel log.txt"), whole);
    }
    // A failed later write leaves the earlier log as it was.
    EXPECT_EQ(ReadWholeFile(dir / "Kovrel log.txt"), whole);
    EXPECT_TRUE(dialogs->shown.empty());
    // Removed so the next case writes to o00001 again.
    fs::remove(dir / "o00001Kovrel log.txt");
  }
}

}  // namespace
