// The writer's reads go through the regular-file gate too: reading a movie back (the remux that
// closes the output, the look at its tracks, the count of its samples, the plain copy) refuses a
// named pipe, a socket or a device, and nothing blocks on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/folderitem.h"
#include "platform/media/movie_writer.h"
#include "platform/media/movie_writer_remux.h"
#include "tests/support/special_files.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(MovieWriterNotAFile, EveryReadBackRefusesWhatIsNoRegularFile) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::MakeNumberedClip(dir / "real.mov", 64, 48, 25, 3, 90));
  ASSERT_TRUE(testsupport::MakePipe(dir / "pipe.mov"));
  testsupport::BoundSocket socket(dir / "socket.mov");
  ASSERT_TRUE(socket.Bound());
  fs::create_symlink(dir / "pipe.mov", dir / "link to pipe.mov");
  fs::create_symlink("/dev/zero", dir / "zero.mov");

  struct Read {
    const char* name;
    std::function<bool(const fs::path&)> succeeds;
  };
  const fs::path copy = dir / "copy.mov";
  const Read reads[] = {
      {"remux", [&](const fs::path& from) { std::string error; return platform::writer::RemuxToMov(from, copy, error); }},
      {"tracks", [](const fs::path& from) { return platform::writer::ProbeTracks(from).has_value(); }},
      {"samples", [](const fs::path& from) { return platform::writer::CountVideoSamples(from).has_value(); }},
      {"copy", [&](const fs::path& from) { return platform::writer::CopyRegularFile(from, copy); }},
      {"editable", [](const fs::path& from) { return bool(platform::FolderItem::FromPath(from)->OpenEditableMovie()); }},
  };
  for (const Read& read : reads) {
    for (const char* name : {"real.mov", "pipe.mov", "link to pipe.mov", "socket.mov", "zero.mov"}) {
      SCOPED_TRACE(std::string(read.name) + " of " + name);
      const bool regular = std::string(name) == "real.mov";
      testsupport::PipeWatch watch(dir / "pipe.mov", 3s);
      EXPECT_EQ(read.succeeds(dir / name), regular);
      EXPECT_EQ(watch.Stop(), 0) << "the read waited for the pipe's writer";
      fs::remove(copy);
    }
  }
}

}  // namespace
