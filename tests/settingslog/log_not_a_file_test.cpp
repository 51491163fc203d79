// A settings log chosen with "opn" that is a named pipe, a socket or a device is a log that does
// not open: nothing waits for the pipe's writer or reads a device's endless bytes, and the fields
// and clips stay as they were. Saving a log never writes into one either.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/settingslog/log_fixture.h"
#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST_F(LogTest, ALogThatIsNoRegularFileDoesNotOpenAndNothingWaitsForIt) {
  ASSERT_TRUE(testsupport::MakePipe(dir / "pipe log.txt"));
  testsupport::BoundSocket socket(dir / "socket log.txt");
  ASSERT_TRUE(socket.Bound());
  fs::create_symlink(dir / "pipe log.txt", dir / "link to pipe log.txt");
  fs::create_symlink("/dev/zero", dir / "zero log.txt");
  const auto clip = AddClip(Touch("keep.mov"));
  SetFields({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  const std::vector<std::string> fields = Fields();

  for (const char* name : {"pipe log.txt", "link to pipe log.txt", "socket log.txt", "zero log.txt"}) {
    SCOPED_TRACE(name);
    testsupport::PipeWatch watch(dir / "pipe log.txt", 3s);
    ClickOpen(dir / name);
    EXPECT_EQ(watch.Stop(), 0) << "the read waited for the pipe's writer";
    EXPECT_EQ(Fields(), fields);
    ASSERT_EQ(window->fft.size(), 1u);
    EXPECT_EQ(window->fft[0], clip);
  }
  ASSERT_EQ(dialogs->shown.size(), 4u);
  for (const auto& shown : dialogs->shown) EXPECT_EQ(shown.kind, "open") << "no message, as for a log that is missing";
}

// The log's name is taken by a pipe, a link to one, a socket or a link to a device: the log goes
// to the next free name as a regular file, the entry stays as it was, and nothing waits on it.
TEST_F(LogTest, ALogIsSavedBesideWhatIsNoRegularFileAndNothingWaitsForIt) {
  ASSERT_TRUE(testsupport::MakePipe(dir / "pipe"));
  const auto clip = AddClip(Touch("keep.mov"));
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  std::unique_ptr<testsupport::BoundSocket> socket;
  const Case cases[] = {
      {"a pipe", [](const fs::path& at) { ASSERT_TRUE(testsupport::MakePipe(at)); }},
      {"a link to a pipe", [this](const fs::path& at) { fs::create_symlink(dir / "pipe", at); }},
      {"a socket", [&socket](const fs::path& at) { socket = std::make_unique<testsupport::BoundSocket>(at); }},
      {"a link to /dev/null", [](const fs::path& at) { fs::create_symlink("/dev/null", at); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path log = dir / "Kovrel log.txt";
    c.make(log);
    const fs::file_type stands = fs::symlink_status(log).type();
    testsupport::PipeWatch watch(stands == fs::file_type::fifo ? log : dir / "pipe", 3s);
    window->Writelog();
    EXPECT_EQ(watch.Stop(), 0) << "saving the log waited for the pipe's reader";
    EXPECT_EQ(fs::symlink_status(log).type(), stands);
    EXPECT_EQ(fs::symlink_status(dir / "o00001Kovrel log.txt").type(), fs::file_type::regular);
    EXPECT_NE(ReadWholeFile(dir / "o00001Kovrel log.txt").find("File 1:keep.mov"), std::string::npos);
    fs::remove(log);
    fs::remove(dir / "o00001Kovrel log.txt");
    socket.reset();
  }
  EXPECT_TRUE(dialogs->shown.empty());
}

}  // namespace
