// The real program on a real X server takes files and folders dragged onto it through the X
// drag-and-drop protocol, as a file manager sends them: the clips arrive in name order and the
// preview player shows them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/support.h"
#include "tests/support/xvfb.h"

namespace {

#ifdef KOVREL_XDND_SOURCE

using testsupport::WaitFor;
using testsupport::XvfbServer;

struct Rgb {
  int red = -1, green = -1, blue = -1;
  bool Near(int r, int g, int b) const {
    return std::abs(red - r) <= 24 && std::abs(green - g) <= 24 && std::abs(blue - b) <= 24;
  }
};

class ProgramUnderXvfb {
public:
  explicit ProgramUnderXvfb(const std::string& display) : display_(display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    program_.setProcessEnvironment(environment);
    program_.start(KOVREL_BINARY, {});
  }
  ~ProgramUnderXvfb() {
    program_.terminate();
    if (!program_.waitForFinished(5000)) program_.kill();
    program_.waitForFinished(3000);
  }

  // Finds the mapped main window and the height of the menu bar above its content area.
  bool FindWindow() {
    if (!program_.waitForStarted(5000)) return false;
    const bool found = WaitFor(
        [&] {
          auto result = X({"xdotool", "search", "--onlyvisible", "--name", "^Kovrel$"});
          if (result.status != 0 || result.output.empty()) return false;
          window_ = result.output.substr(0, result.output.find('\n'));
          return true;
        },
        std::chrono::seconds(20));
    if (!found) {
      why_ = State() + "; windows: " + X({"xwininfo", "-root", "-tree"}).output;
      return false;
    }
    const std::string info = X({"xwininfo", "-id", window_}).output;
    const std::size_t at = info.find("Height:");
    why_ = info;
    if (at == std::string::npos) return false;
    menuHeight_ = std::atoi(info.c_str() + at + 7) - 671;
    return menuHeight_ >= 0;
  }
  // Why FindWindow failed.
  const std::string& Why() const { return why_; }

  // Whether the program still runs, or how it ended and what it printed.
  std::string State() {
    if (!program_.waitForFinished(1000)) return "the program runs";
    const bool crashed = program_.exitStatus() == QProcess::CrashExit;
    return "the program ended " + (crashed ? std::string("by a signal") : "with " + std::to_string(program_.exitCode())) +
           ", printing: " + program_.readAllStandardError().toStdString();
  }

  // Runs an X client on the server, with the display set.
  testsupport::CommandResult X(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), {"env", "DISPLAY=" + display_});
    return testsupport::Run(argv);
  }

  // Drops the paths at (x, y) of the window's content area; the drag offers the uri list as
  // plain text too when asked, as most file managers do.
  int Drop(int x, int y, const std::vector<std::filesystem::path>& paths, bool offerText = false) const {
    std::vector<std::string> argv{KOVREL_XDND_SOURCE, offerText ? "drop-with-text" : "drop", window_,
                                  std::to_string(x), std::to_string(y + menuHeight_)};
    for (const auto& path : paths) argv.push_back(path.string());
    return X(argv).status;
  }

  // The commonest colour in a rectangle of the content area.
  Rgb ColorIn(int x, int y, int width, int height) const {
    auto result = X({KOVREL_XDND_SOURCE, "color", window_, std::to_string(x), std::to_string(y + menuHeight_),
                     std::to_string(width), std::to_string(height)});
    Rgb rgb;
    if (result.status == 0) std::istringstream(result.output) >> rgb.red >> rgb.green >> rgb.blue;
    return rgb;
  }

  void Click(int x, int y) const {
    X({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y + menuHeight_), "click",
       "1"});
  }

private:
  std::string display_;
  QProcess program_;
  std::string window_;
  std::string why_;
  int menuHeight_ = 0;
};

// The real program on its own X server, and clips whose first frame is their own red.
class XdndDrop : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testsupport::ProgramsInstalled({"Xvfb", "xdotool", "xwininfo"}))
      GTEST_SKIP() << "Xvfb, xdotool or xwininfo is not installed";
    server = std::make_unique<XvfbServer>();
    ASSERT_TRUE(server->Ready());
    program = std::make_unique<ProgramUnderXvfb>(server->Name());
    ASSERT_TRUE(program->FindWindow()) << "no window named Kovrel appeared: " << program->Why();
  }

  bool MakeClip(const std::filesystem::path& file, int red) const {
    return testsupport::MakeNumberedClip(file, 64, 48, 25, 5, red, {"-c:v", "mjpeg", "-q:v", "2"});
  }

  // The preview player sits at 309, 218 (278 wide; 208 high for a 4:3 clip).
  Rgb Player() const { return program->ColorIn(360, 240, 180, 150); }

  ::testing::AssertionResult PlayerShows(int red) const {
    Rgb shown;
    const bool seen = WaitFor(
        [&] {
          shown = Player();
          return shown.Near(red, 0, 0);
        },
        std::chrono::seconds(10));
    if (seen) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "player shows " << shown.red << " " << shown.green << " " << shown.blue;
  }

  // "next file".
  void NextFile() const { program->Click(433 + 30, 10 + 11); }

  testsupport::TempDir dir;
  std::unique_ptr<XvfbServer> server;
  std::unique_ptr<ProgramUnderXvfb> program;
};

TEST_F(XdndDrop, FilesAndFoldersDraggedOntoTheRealProgramArriveAsClips) {
  // Two clips, one of them inside a dropped folder.
  const std::filesystem::path folder = dir / "more clips";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(MakeClip(dir / "b.mov", 60));
  ASSERT_TRUE(MakeClip(folder / "a clip.mov", 200));
  EXPECT_TRUE(Player().Near(0, 0, 0)) << "an empty player before the drop";

  // The background right of the picture adjustments holds no control.
  ASSERT_EQ(program->Drop(700, 540, {dir / "b.mov", folder}), 0) << "the window refused the drop";

  // The drop selects the first clip in name order across the drop: the one from the folder.
  EXPECT_TRUE(PlayerShows(200));
  NextFile();
  EXPECT_TRUE(PlayerShows(60));
}

// A file manager's drag offers the files as text too; dropped on a text field it must still
// make clips, and leave the field's text alone: the second drop is filtered by the extension
// field the first one landed on.
TEST_F(XdndDrop, FilesDraggedOntoATextFieldWithTextOfferedArriveAsClips) {
  ASSERT_TRUE(MakeClip(dir / "b.mp4", 60));
  ASSERT_TRUE(MakeClip(dir / "a.mp4", 200));

  // The "file extension" field (433, 601; 172 wide), right of its text "mov,mp4", where a pasted
  // text would go after it and turn its last entry into "mp4file:///...".
  const int fieldX = 433 + 150, fieldY = 601 + 11;
  ASSERT_EQ(program->Drop(fieldX, fieldY, {dir / "b.mp4"}, true), 0) << "the field refused the drop";
  EXPECT_TRUE(PlayerShows(60)) << "first drop on the extension field";
  ASSERT_EQ(program->Drop(fieldX, fieldY, {dir / "a.mp4"}, true), 0) << "the field refused the drop";
  // The drop appends a.mp4 after b.mp4 and shows the first clip again.
  NextFile();
  EXPECT_TRUE(PlayerShows(200)) << "second drop, filtered by the field the first one landed on";
}

#else

TEST(XdndDrop, FilesAndFoldersDraggedOntoTheRealProgramArriveAsClips) {
  GTEST_SKIP() << "the XDND source was not built (no X11 development files)";
}

#endif

}  // namespace
