// A settings log chosen with "opn" that is a named pipe, a socket or a device is a log that does
// not open: nothing waits for the pipe's writer or reads a device's endless bytes, and the fields
// and clips stay as they were.
#include <gtest/gtest.h>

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

}  // namespace
