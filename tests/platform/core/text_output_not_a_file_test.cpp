// A text file is written only over a regular file: a named pipe, a socket or a device standing
// at the path (itself or through a link) is refused at once, nothing waits for a pipe's reader,
// and the entry stays as it was. An ordinary path is created or truncated as always.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/folderitem.h"
#include "tests/support/special_files.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TextOutputNotAFile : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::MakePipe(dir / "pipe.txt"));
    ASSERT_TRUE(socket.Bound());
    fs::create_symlink(dir / "pipe.txt", dir / "link to pipe.txt");
    fs::create_symlink("/dev/zero", dir / "zero.txt");
    fs::create_symlink("/dev/null", dir / "null.txt");
  }

  // Creates the text file at `name` and writes two lines; true when it opened.
  bool WriteLog(const std::string& name) {
    auto out = platform::FolderItem::FromPath(dir / name)->CreateTextFile();
    if (!out) return false;
    out->WriteLine("first");
    out->Write("second");
    EXPECT_TRUE(out->Close());
    return true;
  }

  testsupport::TempDir dir;
  testsupport::BoundSocket socket{dir / "socket.txt"};
};

TEST_F(TextOutputNotAFile, ALogOpensOnlyOverARegularFileAndNothingWaits) {
  struct Case {
    const char* name;
    fs::file_type stands;  // what stands at the path beforehand, not following links
  };
  const Case refused[] = {
      {"pipe.txt", fs::file_type::fifo},     {"link to pipe.txt", fs::file_type::symlink},
      {"socket.txt", fs::file_type::socket}, {"zero.txt", fs::file_type::symlink},
      {"null.txt", fs::file_type::symlink},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    testsupport::PipeWatch watch(dir / "pipe.txt", 3s);
    EXPECT_FALSE(WriteLog(c.name));
    EXPECT_EQ(watch.Stop(), 0) << "the open waited for the pipe's reader";
    EXPECT_EQ(fs::symlink_status(dir / c.name).type(), c.stands);
  }
  EXPECT_EQ(fs::status(dir / "link to pipe.txt").type(), fs::file_type::fifo);

  // The stream itself says so: never open, and nothing reached a file.
  testsupport::PipeWatch watch(dir / "pipe.txt", 3s);
  {
    platform::TextOutputStream stream(dir / "pipe.txt");
    EXPECT_FALSE(stream.IsOpen());
    stream.WriteLine("lost");
    EXPECT_FALSE(stream.Close());
  }
  EXPECT_EQ(watch.Stop(), 0) << "the stream waited for the pipe's reader";
}

// A pipe that has a reader opens for writing without waiting: the gate must still look at what
// it opened, and write nothing into it.
TEST_F(TextOutputNotAFile, APipeWithAReaderIsRefusedAndGetsNoBytes) {
  const int reader = open((dir / "pipe.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(WriteLog("pipe.txt"));
  EXPECT_FALSE(WriteLog("link to pipe.txt"));
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0) << "bytes were written into the pipe";
  close(reader);
}

TEST_F(TextOutputNotAFile, AnOrdinaryPathIsCreatedOrTruncatedAsBefore) {
  testsupport::Umask mask(027);
  ASSERT_TRUE(WriteLog("new.txt"));
  EXPECT_EQ(ReadText(dir / "new.txt"), "first\nsecond");
  EXPECT_EQ(testsupport::Permissions(dir / "new.txt"), mode_t(0640)) << "0666 less the umask";

  std::ofstream(dir / "old.txt", std::ios::binary) << std::string(200, 'x');
  fs::permissions(dir / "old.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir / "old.txt", dir / "link to old.txt");
  ASSERT_TRUE(WriteLog("link to old.txt"));
  EXPECT_EQ(ReadText(dir / "old.txt"), "first\nsecond") << "the longer old content is cut";
  EXPECT_EQ(testsupport::Permissions(dir / "old.txt"), mode_t(0600)) << "an existing file keeps its mode";
  EXPECT_EQ(fs::symlink_status(dir / "link to old.txt").type(), fs::file_type::symlink);

  fs::create_directory(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (access((dir / "locked").c_str(), W_OK) != 0) {  // root may write there all the same
    EXPECT_FALSE(WriteLog("locked/log.txt"));
  }
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

}  // namespace
