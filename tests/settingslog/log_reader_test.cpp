// The settings log reader: hand-written and damaged logs, missing clips, the clip editor's index
// afterwards, and what starts a read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include "app/window1_qt.h"
#include "platform/ui/controls_qt.h"
#include "tests/settingslog/log_fixture.h"
#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;

// A header in the writer's layout: 17 lines, the ten field values of kHeaderFields, and
// separators. It ends just before the first clip block.
const std::string kHeader =
    "p1:1\np2:2\np3:3\np4:4\n------------\nExtensions:mov\n------------\nOutput Width:320\n"
    "Output Height:240\n------------\ngettingthere:50\nFading:0.5\nEqual Fade Duration:2\n"
    "------------\n________________________\n1 files...\n------------\n";
const std::vector<std::string> kHeaderFields{"1", "2", "3", "4", "mov", "320", "240", "50", "0.5", "2"};

// What Settings prints for a clip whose settings are all at their initial values; an empty name is
// the clip made from a line that names nothing.
std::string Plain(const std::string& name) {
  return name + " start=0 gt=0/0 inc=0 b=0 c=0 zoom=0@50,50 solid=no";
}

TEST_F(LogTest, ReadsHandWrittenLogsByPositionAndByPrefix) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> clips;
  };
  // The second case shows probe labels matched in any letter case while the second gettingthere is
  // taken by position. Colour values come back clamped and cut: 300 gives 255, -5 gives 0, 7.9
  // gives 7. The Windows case puts the first block after p1 plus sixteen blank lines, the header's
  // 17 lines.
  const Case cases[] = {
      {"a short block: the probes around the brightness line step back",
       kHeader + "File 1:a.mov\nfile start:2.5\nBrightness:-30\n///////////\n",
       {"a.mov start=2.5 gt=0/0 inc=0 b=-30 c=0 zoom=0@50,50 solid=no"}},
      {"probes in any letter case; labels of positional lines unchecked",
       kHeader + "whatever:a.mov\nSTART?:1\nFILE GETTINGTHERE:20\nnot checked:30\nINCREMENT:no\n"
                 "brightness:10\nCONTRAST:-7\nzoom:200\nx:10\ny:90\nIS SOLID COLOR:No\nr:300\ng:-5\nb:7.9\n"
                 "end\n",
       {"a.mov start=1 gt=20/30 inc=1 b=10 c=-7 zoom=200@10,90 solid=255,0,7"}},
      {"reordered groups: the brightness line ends the block, the old end line names a clip",
       kHeader + "File 1:a.mov\nfile start:1\nContrast:5\nBrightness:9\n///////////\n",
       {"a.mov start=1 gt=0/0 inc=0 b=0 c=5 zoom=0@50,50 solid=no", Plain("")}},
      {"exactly the header: one clip of an empty name", kHeader, {Plain("")}},
      {"a log cut inside the zoom group",
       kHeader + "File 1:a.mov\nfile start:1\nZoom:200\nZoom X:70\n",
       {"a.mov start=1 gt=0/0 inc=0 b=0 c=0 zoom=200@70,0 solid=no"}},
      {"extra lines after the last block make one more clip",
       kHeader + "File 1:a.mov\nfile start:1\n///////////\n\nnote: b.mov\n",
       {"a.mov start=1 gt=0/0 inc=0 b=0 c=0 zoom=0@50,50 solid=no", Plain("")}},
      {"a second colon cuts the name; Windows line ends",
       "p1:1\r\n" + std::string(16, '\n') + "File 1:a.mov:extra\r\nfile start:4\r\n///////////\r\n",
       {"a.mov start=4 gt=0/0 inc=0 b=0 c=0 zoom=0@50,50 solid=no"}},
  };
  // The same log.txt is rewritten and reopened for each case; each open replaces the clip list, so
  // the expected clips never include an earlier case's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(dir / "log.txt", c.text);
    ClickOpen(dir / "log.txt");
    EXPECT_EQ(ClipSettings(), c.clips);
  }
}

TEST_F(LogTest, AFileThatIsNoLogIsReadLikeOne) {
  AddClip(Touch("old.mov"));
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> fields;
  };
  // Any text file opens. The part after the first colon of each header line fills its field, and a
  // second colon ends it: a:b:c gives b. A line without a colon gives an empty field.
  const Case cases[] = {
      {"empty file", "", {"", "", "", "", "", "", "", "", "", ""}},
      {"three lines, the second without a colon", "a:b:c\nplain\nx:y\n", {"b", "", "y", "", "", "", "", "", "", ""}},
      {"the header only", kHeader, kHeaderFields},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(dir / "notes.txt", c.text);
    ClickOpen(dir / "notes.txt");
    EXPECT_EQ(Fields(), c.fields);
    // Even an empty file replaces old.mov with a single clip of empty name.
    EXPECT_EQ(ClipSettings(), std::vector<std::string>{Plain("")}) << "the old list is gone";
  }
}

TEST_F(LogTest, ClipsComeOnlyFromTheLogsOwnFolderAndMissingOnesHaveDurationZero) {
  // Names resolve against the log's own folder, log/. A name that leaves it (../outside.mov, ..)
  // or goes into a subfolder (sub/inner.mov) gives an empty name. A name missing there (gone.mov,
  // far.mov) keeps its name with duration 0.
  CopyMovie("log/here.mov");
  CopyMovie("outside.mov");
  CopyMovie("log/sub/inner.mov");
  CopyMovie("elsewhere/far.mov");
  std::string blocks;
  for (const char* name : {"here.mov", "gone.mov", "../outside.mov", "sub/inner.mov", "..", "far.mov"})
    blocks += std::string("File 1:") + name + "\nfile start:0\n///////////\n";
  WriteWholeFile(dir / "log" / "Kovrel log.txt", kHeader + blocks);

  ClickOpen(dir / "log" / "Kovrel log.txt");

  ASSERT_EQ(window->fft.size(), 6u);
  const std::vector<std::pair<std::string, bool>> expected{{"here.mov", true}, {"gone.mov", false}, {"", false},
                                                           {"", false},        {"", false},         {"far.mov", false}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(window->fft[i]->name(), expected[i].first);
    EXPECT_EQ(window->fft[i]->duration > 0, expected[i].second);
    if (!expected[i].first.empty()) {
      // Even a missing clip keeps the path it would have in the log's folder, normalised.
      EXPECT_EQ(window->fft[i]->f->Path(), (dir / "log" / expected[i].first).lexically_normal());
    }
  }
  // The duration is frames over rate: 3 / 25 = 0.12 s, within 0.005.
  EXPECT_NEAR(window->fft[0]->duration, 0.12, 0.005) << "3 frames at 25 fps";
}

TEST_F(LogTest, ALogNamingAPipeOpensWithThePipeAsAClipThatIsNoMovie) {
  CopyMovie("here.mov");
  ASSERT_TRUE(testsupport::MakePipe(dir / "pipe.mov"));
  std::string blocks;
  for (const char* name : {"pipe.mov", "here.mov"}) blocks += std::string("File 1:") + name + "\nfile start:0\n///////////\n";
  WriteWholeFile(dir / "Kovrel log.txt", kHeader + blocks);

  // The watch covers the open of the log and every clip in it; Stop must report 0 for the pipe,
  // the test's measure that nothing waited on it.
  testsupport::PipeWatch watch(dir / "pipe.mov", std::chrono::seconds(3));
  ClickOpen(dir / "Kovrel log.txt");
  EXPECT_EQ(watch.Stop(), 0) << "the log's clips waited for the pipe's writer";

  ASSERT_EQ(window->fft.size(), 2u);
  EXPECT_EQ(window->fft[0]->name(), "pipe.mov");
  // The pipe stays in the list by name with duration 0, and the movie after it is still read.
  EXPECT_EQ(window->fft[0]->duration, 0);
  EXPECT_NEAR(window->fft[1]->duration, 0.12, 0.005);
}

TEST_F(LogTest, TheEditorKeepsItsIndexWrappedIntoTheNewList) {
  std::string blocks;
  for (const char* name : {"c0.mov", "c1.mov", "c2.mov"})
    blocks += std::string("File 1:") + name + "\nfile start:0\n///////////\n";
  WriteWholeFile(dir / "log.txt", kHeader + blocks);
  struct Case {
    int32_t before;
    int32_t after;
  };
  // curfile after a read of three clips: 5 and 3, at or past the end, give 0. -1 gives the last
  // clip, 2. Indices within 0..2 stay.
  for (const Case c : {Case{5, 0}, Case{3, 0}, Case{1, 1}, Case{2, 2}, Case{0, 0}, Case{-1, 2}}) {
    SCOPED_TRACE(c.before);
    window->curfile = c.before;
    ClickOpen(dir / "log.txt");
    EXPECT_EQ(window->curfile, c.after);
    // The editor's label shows index+1, the count and the name: curfile 1 gives 2/3 c1.mov.
    EXPECT_EQ(window->fileeditprinttoscreen().Text(),
              std::to_string(c.after + 1) + "/3 c" + std::to_string(c.after) + ".mov")
        << "the editor is redrawn";
  }
}

TEST_F(LogTest, NothingChangesWhenTheOpenDialogIsCancelledOrTheFileDoesNotOpen) {
  // A cancelled dialog, a missing file and a folder each leave the fields and clips untouched and
  // show no message. All three open dialogs carry the text files12.
  const auto clip = AddClip(Touch("keep.mov"));
  SetFields({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  const std::vector<std::string> fields = Fields();
  ClickOpenCancelled();
  ClickOpen(dir / "no such log.txt");
  ClickOpen(dir.Path());  // a folder does not open as text

  ASSERT_EQ(dialogs->shown.size(), 3u);
  for (const auto& shown : dialogs->shown) {
    EXPECT_EQ(shown.kind, "open");
    EXPECT_EQ(shown.text, "files12");
  }
  EXPECT_EQ(Fields(), fields);
  ASSERT_EQ(window->fft.size(), 1u);
  EXPECT_EQ(window->fft[0], clip);
}

TEST_F(LogTest, OpenAndARightClickOnLogRead_APlainClickOnLogWrites) {
  WriteWholeFile(dir / "in" / "log.txt", kHeader + "File 1:r.mov\nfile start:0\n///////////\n");
  AddClip(Touch("w.mov"));

  // A plain push of logb writes Kovrel log.txt into w.mov's folder and shows no dialog.
  window->logb().Push();
  EXPECT_TRUE(fs::exists(dir / "Kovrel log.txt")) << "a plain click writes";
  EXPECT_TRUE(dialogs->shown.empty());

  dialogs->openAnswers.push_back(platform::FolderItem::FromPath(dir / "in" / "log.txt"));
  // WidgetOf gives the Qt widget behind the button, so real mouse events can be sent to it.
  QWidget* button = platform::WidgetOf(window->logb());
  ASSERT_NE(button, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  // On release no button is still down, so buttons is NoButton while the button that changed is
  // RightButton.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)),
                      Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  QApplication::sendEvent(button, &release);

  ASSERT_EQ(window->fft.size(), 1u) << "the right-click read the log";
  EXPECT_EQ(window->fft[0]->name(), "r.mov");
  // The right-click read through the open dialog and wrote no second log, which would have been
  // named o00001.
  EXPECT_FALSE(fs::exists(dir / "o00001Kovrel log.txt")) << "and wrote none";
  EXPECT_EQ(Fields(), kHeaderFields);
}

// A line of 4 MB of spaces (Windows line ends) as a field, as the name of the clip the editor
// shows, and as a probed brightness: the values come back whole, while the editor's label hands
// Qt's text layout no more than a label can show (the whole name cost seconds and ~100 bytes of
// memory per byte of the log to draw).
TEST_F(LogTest, AVeryLongLineIsReadWholeAndShownCut) {
  // 4 << 20 = 4,194,304 spaces, put before the p1 value, the clip name and the brightness value.
  const std::string spaces(std::size_t(4) << 20, ' ');
  std::string text = "p1:" + spaces + "1\r\n" + std::string(16, '\n') + "File 1:" + spaces + "a.mov\r\n";
  text += "file start:2\r\nBrightness:" + spaces + "-30\r\n///////////\r\n";
  WriteWholeFile(dir / "log.txt", text);
  // Shown so the label is laid out and can be painted by grab.
  window->Show();

  ClickOpen(dir / "log.txt");

  ASSERT_EQ(window->fft.size(), 1u);
  EXPECT_EQ(window->fft[0]->name(), spaces + "a.mov");
  // Padded values still parse: start 2 and brightness -30.
  EXPECT_EQ(window->fft[0]->startTime, 2);
  EXPECT_EQ(window->fft[0]->brightness, -30);
  EXPECT_EQ(window->fileeditprinttoscreen().Text(), "1/1 " + spaces + "a.mov");
  auto* label = static_cast<QLabel*>(platform::WidgetOf(window->fileeditprinttoscreen()));
  // Text() keeps the whole name, but the label holds at most 4100 characters and ends in an
  // ellipsis, U+2026.
  EXPECT_LE(label->text().size(), 4100);
  EXPECT_TRUE(label->text().startsWith("1/1    "));
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
  EXPECT_FALSE(window->Internals().Content().grab().isNull());  // the label paints
}

}  // namespace
