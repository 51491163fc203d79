// Renders whose output cannot be written: the first failed write ends the render, the file keeps
// what could be written, and a message box says so with the path and the system's reason. No
// finish text, no done window.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "app/done_window.h"
#include "platform/ui/events.h"
#include "platform/media/movie_writer.h"
#include "tests/engine/render_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::pair<char, int>> kHues{{'a', 200}, {'b', 40}};
const std::string kFullRender = "a1-25 b1-25 a26-50 b26-50 a51-59 b51-59";
constexpr int kFullFrames = 118;
// Frames a killed or failed write may lose: the queue and the fragment not yet out, 1 s at 25 fps.
constexpr int kMostLost = 25;
constexpr const char* kTmpfsVariable = "KOVREL_TEST_TMPFS";
// Room for about a third of the render's frames (320 x 240 PNG frames of one colour).
constexpr uint64_t kRoom = 36 * 1024;

// Frames of about 900 bytes each, so that a small room is full mid-render.
void AddTwoClips(RenderTest& t) {
  t.AddClip(t.MakeClip("a.mov", 200, 60, 25, 320, 240));
  t.AddClip(t.MakeClip("b.mov", 40, 60, 25, 320, 240));
  t.SetFields("25", "1", "0", "320", "240");
}

void RenderInto(RenderTest& t, const fs::path& folder, const std::string& codec = "png") {
  t.dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(folder));
  t.dialogs->compressionAnswers.push_back(platform::CompressionSettings{codec, 75});
  t.window->Thisfunction(0);
}

// Counts the pictures the render offers the writer while it lives.
class OfferedCount {
public:
  OfferedCount() {
    platform::SetPictureAddedObserverForTesting([this](int64_t offered) {
      if (first_ < 0) first_ = offered - 1;
      last_ = offered;
    });
  }
  ~OfferedCount() { platform::SetPictureAddedObserverForTesting(nullptr); }
  int64_t Offered() const { return first_ < 0 ? 0 : last_ - first_; }

private:
  int64_t first_ = -1, last_ = 0;
};

struct Reported {
  std::string kind;  // "written" or "finished"
  std::string reason, path;
  int kept = -1;
};

// The one message of a failed render, taken apart; kind "" when there is none such.
Reported OnlyFailureMessage(const RenderTest& t) {
  Reported reported;
  const auto messages = t.Messages();
  EXPECT_EQ(messages.size(), 1u);
  if (messages.empty()) return reported;
  static const std::regex written(R"(The output movie could not be written: (.+) \((.+)\)\. (\d+|No) frames? (?:were|was) kept\.)");
  static const std::regex finished(
      R"(The output movie could not be finished: (.+) \((.+)\)\. All (\d+) frames were kept, but without the final index some players cannot seek in the movie\.)");
  std::smatch match;
  if (std::regex_match(messages.back(), match, written)) {
    reported = {"written", match[1], match[2], match[3] == "No" ? 0 : std::stoi(match[3])};
  } else if (std::regex_match(messages.back(), match, finished)) {
    reported = {"finished", match[1], match[2], std::stoi(match[3])};
  }
  EXPECT_NE(reported.kind, "") << messages.back();
  return reported;
}

void ExpectNoFinish(const RenderTest& t) {
  EXPECT_EQ(t.window->processlabel().Text().rfind("Finished", 0), std::string::npos)
      << t.window->processlabel().Text();
  EXPECT_EQ(DoneWindowIfOpen(), nullptr);
}

// The file left holds exactly the frames the message counts, each whole and in render order.
void ExpectKeptFramesPlay(const fs::path& file, int kept) {
  int width = 0, height = 0, frames = 0;
  auto rgb = testsupport::DecodeRgb24(file, width, height, frames);
  EXPECT_EQ(frames, kept);
  RenderTest::Decoded decoded{std::move(rgb), width, height, frames};
  const std::string runs = RenderTest::Runs(decoded, kHues);
  EXPECT_EQ(runs.find('?'), std::string::npos) << runs;
  if (kept > 0) {
    EXPECT_EQ(kFullRender.substr(0, runs.size() - 2), runs.substr(0, runs.size() - 2)) << runs;
  }
}

// What every write failure during the frames must give. `offeredBeforeTheFault`: frames offered
// before the fault was made, when the test made it at a known moment.
void ExpectSamplesFailure(RenderTest& t, const fs::path& folder, const std::string& reason, int64_t offered,
                          int64_t offeredBeforeTheFault = 0) {
  const Reported reported = OnlyFailureMessage(t);
  EXPECT_EQ(reported.kind, "written");
  EXPECT_EQ(reported.reason, reason);
  EXPECT_EQ(reported.path, (folder / "kovrel_output.mov").string());
  ExpectNoFinish(t);
  // The render stopped at the first failed write, not after offering every frame.
  EXPECT_LT(offered, kFullFrames);
  EXPECT_LE(offered - std::max<int64_t>(reported.kept, offeredBeforeTheFault), kMostLost)
      << offered << " offered, " << reported.kept << " kept";
  if (fs::exists(folder / "kovrel_output.mov")) ExpectKeptFramesPlay(folder / "kovrel_output.mov", reported.kept);
  else EXPECT_EQ(reported.kept, 0);
}

TEST_F(RenderTest, AFileSizeLimitEndsTheRenderWithAMessage) {
  AddTwoClips(*this);
  OfferedCount count;
  {
    testsupport::FileSizeLimit limit(kRoom);
    ASSERT_TRUE(limit.Applied());
    RenderInto(*this, output.Path());
  }
  ExpectSamplesFailure(*this, output.Path(), "File too large", count.Offered());
}

TEST_F(RenderTest, RemovingTheOutputFolderEndsTheRenderWithAMessage) {
  AddTwoClips(*this);
  OfferedCount count;
  int64_t offeredBefore = 0;
  DuringRender(15, [&] {
    offeredBefore = count.Offered();
    fs::remove_all(output.Path());
  });
  RenderInto(*this, output.Path());
  ExpectSamplesFailure(*this, output.Path(), "No such file or directory", count.Offered(), offeredBefore);
  EXPECT_FALSE(fs::exists(output.Path()));
  fs::create_directories(output.Path());
}

// Every frame was written but the ordinary movie could not be made (its temporary's name is
// taken by a folder): the fragmented movie stays, whole, and the message says so.
TEST_F(RenderTest, AFinalIndexThatCannotBeWrittenKeepsTheFragmentedMovie) {
  AddTwoClips(*this);
  fs::create_directory(output.Path() / (".kovrel_output.mov." + std::to_string(getpid()) + ".part"));
  RenderInto(*this, output.Path());
  const Reported reported = OnlyFailureMessage(*this);
  EXPECT_EQ(reported.kind, "finished");
  EXPECT_EQ(reported.reason, "Is a directory");
  EXPECT_EQ(reported.kept, kFullFrames);
  ExpectNoFinish(*this);
  EXPECT_EQ(Runs(Decode(), kHues), kFullRender);
}

// A real full disk: a small tmpfs mounted in a mount namespace of a child run of this test.
TEST_F(RenderTest, AFullDiskEndsTheRenderWithAMessage) {
  if (const char* folder = std::getenv(kTmpfsVariable)) {
    AddTwoClips(*this);
    OfferedCount count;
    RenderInto(*this, folder);
    ExpectSamplesFailure(*this, folder, "No space left on device", count.Offered());
    return;
  }
  const std::string test = std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "." +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  testsupport::TempDir mountPoint;
  const auto child = testsupport::Run(
      {"env", std::string(kTmpfsVariable) + "=" + mountPoint.Path().string(), "unshare", "-rm", "sh", "-c",
       "mount -t tmpfs -o size=" + std::to_string(kRoom / 1024) + "k tmpfs \"$1\" || exit 97; shift; exec \"$@\"",
       "sh", mountPoint.Path().string(),
       fs::canonical("/proc/self/exe").string(), "--gtest_filter=" + test});
  if (child.status == 97 || child.status == 127) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(child.status, 0) << child.output;
}

}  // namespace
