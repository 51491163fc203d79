// The writer goes through the regular-file gate both ways. Reading a movie back (the remux that
// closes the output, the look at its tracks, the count of its samples, the plain copy) refuses a
// named pipe, a socket or a device; so does every file it opens to write (the new movie, the
// copy, the remux's and the edit's temporaries), and nothing blocks on either. A finished movie
// renamed into place takes the entry's place, whatever stood there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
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

// --- writes ----------------------------------------------------------------------------------

// What stands at the path a write opens, before it opens it.
enum class Stands { kNothing, kPipe, kLinkToPipe, kSocket, kLinkToZero, kLinkToNull };
struct Entry {
  const char* name;
  Stands stands;
};
const Entry kEntries[] = {
    {"nothing", Stands::kNothing},
    {"a pipe", Stands::kPipe},
    {"a link to a pipe", Stands::kLinkToPipe},
    {"a socket", Stands::kSocket},
    {"a link to /dev/zero", Stands::kLinkToZero},
    {"a link to /dev/null", Stands::kLinkToNull},
};

// A test folder holding a movie ("real.mov"), a pipe ("pipe") and the entry at `at`. The watch
// belongs on Pipe(): the entry itself when it is a pipe, else the pipe its link leads to.
class WriteFolder {
public:
  WriteFolder(const std::string& at, Stands stands) : at_(dir / at), stands_(stands) {
    EXPECT_TRUE(testsupport::MakeNumberedClip(dir / "real.mov", 64, 48, 25, 3, 90));
    EXPECT_TRUE(testsupport::MakePipe(dir / "pipe"));
    switch (stands) {
      case Stands::kNothing: break;
      case Stands::kPipe: EXPECT_TRUE(testsupport::MakePipe(at_)); break;
      case Stands::kLinkToPipe: fs::create_symlink(dir / "pipe", at_); break;
      case Stands::kSocket:
        socket_ = std::make_unique<testsupport::BoundSocket>(at_);
        EXPECT_TRUE(socket_->Bound());
        break;
      case Stands::kLinkToZero: fs::create_symlink("/dev/zero", at_); break;
      case Stands::kLinkToNull: fs::create_symlink("/dev/null", at_); break;
    }
    before_ = fs::symlink_status(at_).type();
  }
  fs::path Pipe() const { return stands_ == Stands::kPipe ? at_ : dir / "pipe"; }
  bool EntryUnchanged() const { return fs::symlink_status(at_).type() == before_; }

  testsupport::TempDir dir;

private:
  fs::path at_;
  Stands stands_;
  fs::file_type before_;
  std::unique_ptr<testsupport::BoundSocket> socket_;
};

// ".NAME.PID.part": the remux's temporary beside "NAME".
std::string RemuxTemporary(const std::string& name) { return "." + name + "." + std::to_string(getpid()) + ".part"; }

// "edited.mov", a copy of "real.mov" opened for editing with a frame of "real.mov" put in front,
// flattened to "out.mov": encoded into ".out.mov.segments" first.
bool FlattenEdited(const fs::path& dir) {
  fs::copy_file(dir / "real.mov", dir / "edited.mov");
  auto source = platform::Movie::Open(dir / "real.mov");
  auto edited = platform::FolderItem(dir / "edited.mov").OpenEditableMovie();
  if (!source || !edited) return false;
  auto destination = edited->GetTrackIndexMBS(1);
  if (!destination || !source->GetTrackIndexMBS(1)->InsertTrackSegment(*destination, 0, source->TimeScaleMBS() / 25, 0))
    return false;
  return edited->Flatten(platform::FolderItem(dir / "out.mov"), false, false, true);
}

struct Write {
  const char* name;
  std::string at;  // where the entry stands
  std::function<bool(const fs::path& dir, std::string& reason)> succeeds;
  bool leavesEntry;  // a temporary is removed after a failure, whatever it was
  bool givesReason;  // a refusal comes with the system's words
};

TEST(MovieWriterNotAFile, EveryWriteRefusesWhatIsNoRegularFileAndNothingWaits) {
  const Write writes[] = {
      {"new movie", "out.mov",
       [](const fs::path& dir, std::string&) { return bool(platform::FolderItem(dir / "out.mov").CreateMovie()); },
       true, false},
      {"copy", "out.mov",
       [](const fs::path& dir, std::string&) {
         return platform::writer::CopyRegularFile(dir / "real.mov", dir / "out.mov");
       },
       true, false},
      {"remux", RemuxTemporary("out.mov"),
       [](const fs::path& dir, std::string& reason) {
         return platform::writer::RemuxToMov(dir / "real.mov", dir / "out.mov", reason);
       },
       false, true},
      {"edited flatten", ".out.mov.segments", [](const fs::path& dir, std::string&) { return FlattenEdited(dir); },
       false, false},
  };
  for (const Write& write : writes) {
    for (const Entry& entry : kEntries) {
      SCOPED_TRACE(std::string(write.name) + " over " + entry.name);
      WriteFolder folder(write.at, entry.stands);
      const bool regular = entry.stands == Stands::kNothing;
      std::string reason;
      testsupport::PipeWatch watch(folder.Pipe(), 3s);
      EXPECT_EQ(write.succeeds(folder.dir.Path(), reason), regular);
      EXPECT_EQ(watch.Stop(), 0) << "the write waited for the pipe's reader";
      // The kernel's word for a pipe without reader and for a socket, given for the others too.
      if (!regular && write.givesReason) {
        EXPECT_EQ(reason, std::strerror(ENXIO));
      }
      if (!regular && write.leavesEntry) {
        EXPECT_TRUE(folder.EntryUnchanged());
      }
      if (regular) {
        EXPECT_TRUE(fs::is_regular_file(folder.dir / "out.mov"));
      }
    }
  }
}

// The finished movie is renamed over its destination: whatever stood there gives up its name and
// is never opened, so nothing waits; a link is replaced, not followed.
TEST(MovieWriterNotAFile, AFinishedMovieTakesTheDestinationsPlaceWhateverStoodThere) {
  for (const Entry& entry : kEntries) {
    SCOPED_TRACE(entry.name);
    WriteFolder folder("out.mov", entry.stands);
    std::string reason;
    testsupport::PipeWatch watch(folder.Pipe(), 3s);
    EXPECT_TRUE(platform::writer::RemuxToMov(folder.dir / "real.mov", folder.dir / "out.mov", reason)) << reason;
    EXPECT_EQ(watch.Stop(), 0) << "the rename waited for the pipe's reader";
    EXPECT_EQ(fs::symlink_status(folder.dir / "out.mov").type(), fs::file_type::regular);
    EXPECT_EQ(platform::writer::CountVideoSamples(folder.dir / "out.mov"), 3);
    EXPECT_EQ(fs::status(folder.dir / "pipe").type(), fs::file_type::fifo);
  }
}

// Ordinary files are written as they always were: new ones 0666 less the umask, an existing one
// truncated in place with its own mode, and a written movie whole.
TEST(MovieWriterNotAFile, OrdinaryPathsAreWrittenAsBefore) {
  testsupport::Umask mask(027);
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::MakeNumberedClip(dir / "real.mov", 64, 48, 25, 3, 90));

  std::ofstream(dir / "old.mov", std::ios::binary) << std::string(300, 'x');
  fs::permissions(dir / "old.mov", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(platform::FolderItem(dir / "old.mov").CreateMovie());
  EXPECT_EQ(fs::file_size(dir / "old.mov"), 0u);
  EXPECT_EQ(testsupport::Permissions(dir / "old.mov"), mode_t(0600));

  {
    auto movie = platform::FolderItem(dir / "out.mov").CreateMovie();
    ASSERT_TRUE(movie);
    EXPECT_EQ(testsupport::Permissions(dir / "out.mov"), mode_t(0640));
    movie->SetTimeScale(2500);
    platform::QTPictureMovieTrackMBS track;
    track.Settings().codec = "png";
    track.FrameDuration = 1.0 / 25;
    ASSERT_TRUE(track.CreateTrack(*movie, 64, 48));
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(track.AddPicture(platform::Picture(64, 48)));
    track.CloseTrack();
    EXPECT_TRUE(movie->Close());
  }
  EXPECT_EQ(platform::writer::CountVideoSamples(dir / "out.mov"), 3);
  EXPECT_EQ(testsupport::Permissions(dir / "out.mov"), mode_t(0640));

  ASSERT_TRUE(platform::writer::CopyRegularFile(dir / "real.mov", dir / "copy.mov"));
  EXPECT_EQ(testsupport::Permissions(dir / "copy.mov"), mode_t(0640));
  EXPECT_EQ(platform::writer::CountVideoSamples(dir / "copy.mov"), 3);
  ASSERT_TRUE(platform::writer::CopyRegularFile(dir / "real.mov", dir / "old.mov"));
  EXPECT_EQ(fs::file_size(dir / "old.mov"), fs::file_size(dir / "real.mov"));
  EXPECT_EQ(testsupport::Permissions(dir / "old.mov"), mode_t(0600));
}

}  // namespace
