// Only a regular file, links followed, opens as a movie: a named pipe, a socket or a device
// named like a movie is a file that does not open, by descriptor or by path, and nothing
// blocks on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/media/movie.h"
#include "tests/support/special_files.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using platform::Movie;
using namespace std::chrono_literals;

struct Entry {
  std::string name;
  bool opens;
};

class MovieNotAFile : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::MakeNumberedClip(dir / "real.mov", 64, 48, 25, 3, 90));
    ASSERT_TRUE(testsupport::MakePipe(dir / "pipe.mov"));
    ASSERT_TRUE(socket.Bound());
    fs::create_symlink(dir / "real.mov", dir / "link to real.mov");
    fs::create_symlink(dir / "pipe.mov", dir / "link to pipe.mov");
    fs::create_symlink("/dev/zero", dir / "zero.mov");
  }
  testsupport::TempDir dir;
  testsupport::BoundSocket socket{dir / "socket.mov"};
};

TEST_F(MovieNotAFile, OnlyRegularFilesOpenAndNothingWaitsForAWriter) {
  const Entry entries[] = {{"real.mov", true},       {"link to real.mov", true}, {"pipe.mov", false},
                           {"link to pipe.mov", false}, {"socket.mov", false},      {"zero.mov", false}};
  // The movie's own descriptor, and the path alone as past the open-file limit.
  const std::function<platform::MoviePtr(const fs::path&)> opens[] = {
      [](const fs::path& path) { return Movie::Open(path); },
      [](const fs::path& path) { return Movie::Open(path, nullptr); }};
  for (const Entry& entry : entries) {
    for (std::size_t way = 0; way < std::size(opens); ++way) {
      SCOPED_TRACE(entry.name + (way == 0 ? " (kept file)" : " (by path)"));
      testsupport::PipeWatch watch(dir / "pipe.mov", 3s);
      platform::MoviePtr movie = opens[way](dir / entry.name);
      EXPECT_EQ(watch.Stop(), 0) << "the open waited for a writer";
      ASSERT_EQ(movie != nullptr, entry.opens);
      if (movie) {
        EXPECT_NE(movie->MoviePictureFramesMBS(0), nullptr);
      }
    }
  }
}

}  // namespace
