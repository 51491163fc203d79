// The render's messages and stops, the output file's name, time scale and finish, the clips a
// render removes, and the hidden render mode.
#include <fstream>
#include <sstream>

#include "app/done_window.h"
#include "engine/module1.h"
#include "tests/engine/render_fixture.h"

namespace {

// Each text is compared whole against Messages(), so it must match what the render shows exactly,
// wording and spelling as they stand.
const std::string kNoClips = "MsgBox 'movs.ubound equals minus one. stopping'";
const std::string kPreparationFailed = "beforethisfunction did not return 0. sotpping";
const std::string kNoLengths = "Msgbox no lengths set to the fields as econds. stopping";
const std::string kOver1000 = "Msgbox 1/4p length is over 1000 seconds!";
const std::string kNoMovie = "Msgbox outputmov=NIL, cancel";
const std::string kBadFps = "The FPS field needs a frame rate above 0 (for example 25). The render was not started.";
const std::string kBadSize =
    "The output width and height must be between 1 and 16384 (an empty width gives 1024 x 768). The render was "
    "not started.";

// Returns the file's bytes whole, so a test can check that content it wrote before a render is
// still there, byte for byte.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One way to stop a render before it writes an output, with everything the stop must leave behind:
// its messages, the status label and how often the folder chooser was shown.
struct StopCase {
  std::string name;
  std::function<void(RenderTest&)> arrange;  // on top of one clip and FPS 25, P1 1, 64 x 48
  std::vector<std::string> messages;
  std::string label;  // the status label afterwards ("idle" = untouched)
  // How many times the folder chooser was shown; 0 means the render stopped before asking for a
  // folder.
  int folderPrompts;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class RenderStopTest : public RenderTest, public ::testing::WithParamInterface<StopCase> {};

// Every stop leaves the output folder empty and opens no done window.
TEST_P(RenderStopTest, StopsWithItsMessageAndLeavesNoFile) {
  const auto& c = GetParam();
  AddClip(MakeClip("a.mov", 200, 10));
  SetFields("25", "1", "25");
  // Set before the case arranges anything, so a stop that comes before the render writes its
  // status still reads "idle", as the NoClips and NoClipOpens cases expect, while every other case
  // expects "Started...".
  window->processlabel().SetText("idle");
  c.arrange(*this);
  // Runs the render entry point directly, so the only folder answers queued are those the case's
  // arrange adds; FolderCancelledTwice queues none and expects two prompts, no message and no
  // file.
  window->Thisfunction(0);
  EXPECT_EQ(Messages(), c.messages);
  EXPECT_EQ(window->processlabel().Text(), c.label);
  EXPECT_EQ(Shown("folder"), c.folderPrompts);
  EXPECT_EQ(Shown("compression"), 0);
  EXPECT_TRUE(OutputNames().empty());
  EXPECT_EQ(DoneWindowIfOpen(), nullptr);
}

// Queued answers for the folder chooser, read one per prompt: Folder queues any path, and Output
// queues the test's own output folder.
struct Arrange {
  static void Folder(RenderTest& t, const std::filesystem::path& folder) {
    t.dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(folder));
  }
  static void Output(RenderTest& t) { Folder(t, t.output.Path()); }
};

// Queues a usable output folder as well, so the field is the only thing wrong; the cases still
// expect no folder prompt, which holds because the FPS field is checked before the folder is asked
// for.
std::function<void(RenderTest&)> Fps(std::string text) {
  return [text](RenderTest& t) {
    Arrange::Output(t);
    t.window->fpsfield().SetText(text);
  };
}
// As with Fps, a usable output folder is queued, so only the size can stop the render; both 0 and
// 20000 fall outside the range of 1 to 16384.
std::function<void(RenderTest&)> Size(std::string width, std::string height) {
  return [width, height](RenderTest& t) {
    Arrange::Output(t);
    t.window->wwfield().SetText(width);
    t.window->HField().SetText(height);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderStopTest,
    ::testing::Values(
        StopCase{"NoClips", [](RenderTest& t) { t.window->fft.clear(); }, {kNoClips, kPreparationFailed}, "idle", 0},
        StopCase{"NoClipOpens",
                 [](RenderTest& t) {
                   t.window->fft.clear();
                   // A clip entry whose file does not exist: the list is not empty, yet no clip
                   // opens, and the render stops with the same two messages as an empty list.
                   t.window->fft.push_back(std::make_shared<folderitemand>(
                       platform::FolderItem::FromPath(t.clips.Path() / "missing.mov")));
                 },
                 {kNoClips, kPreparationFailed}, "idle", 0},
        StopCase{"P1Empty",
                 [](RenderTest& t) {
                   // P1 is emptied while P2 holds 1, and the render is still refused, so a length
                   // in a later field does not stand in for the first.
                   t.window->passf(0).SetText("");
                   t.window->passf(1).SetText("1");
                 },
                 {kNoLengths}, "Started...", 0},
        StopCase{"P1Negative", [](RenderTest& t) { t.window->passf(0).SetText("-1"); }, {kNoLengths}, "Started...", 0},
        StopCase{"FpsEmpty", Fps(""), {kBadFps}, "Started...", 0},
        StopCase{"FpsZero", Fps("0"), {kBadFps}, "Started...", 0},
        StopCase{"FpsNegative", Fps("-25"), {kBadFps}, "Started...", 0},
        StopCase{"FpsText", Fps("fast"), {kBadFps}, "Started...", 0},
        StopCase{"WidthNegative", Size("-64", "48"), {kBadSize}, "Started...", 0},
        StopCase{"HeightZero", Size("64", "0"), {kBadSize}, "Started...", 0},
        StopCase{"HeightNegative", Size("64", "-48"), {kBadSize}, "Started...", 0},
        StopCase{"WidthTooLarge", Size("20000", "48"), {kBadSize}, "Started...", 0},
        StopCase{"FolderCancelledTwice", [](RenderTest&) {}, {}, "Started...", 2},
        StopCase{"FolderGone",
                 [](RenderTest& t) { Arrange::Folder(t, t.output.Path() / "gone"); },
                 {kNoMovie}, "Started...", 1},
        StopCase{"FolderNotWritable", [](RenderTest& t) { Arrange::Folder(t, "/proc"); }, {kNoMovie}, "Started...",
                 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(RenderTest, PlayLengthsOver1000SecondsWarnOncePerFieldAndTheRenderGoesOn) {
  AddClip(MakeClip("a.mov", 200, 10));
  SetFields("25", "1500", "0");
  window->passf(1).SetText("2000");
  window->passf(2).SetText("1000");
  Render();
  // Two warnings and not three: 1500 and 2000 are over 1000, and exactly 1000 is not.
  EXPECT_EQ(Messages(), (std::vector<std::string>{kOver1000, kOver1000}));
  EXPECT_EQ(Decode().frames, 9);
  // The 10-frame clip writes 9 frames, since its last step runs out one frame early, and 9 frames
  // at 25 fps is 0.36 s, which the label shows as 0.4.
  EXPECT_EQ(window->processlabel().Text(), "Finished 0.4 seconds");
}

TEST_F(RenderTest, FolderChooserCancelledOnceIsAskedAgain) {
  AddClip(MakeClip("a.mov", 200, 10));
  SetFields("25", "1", "0");
  // A null answer stands for a cancelled chooser; the render asks a second time instead of
  // stopping, and then writes all 9 frames.
  dialogs->folderAnswers.push_back(nullptr);
  Render();
  EXPECT_EQ(Shown("folder"), 2);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Runs(Decode(), {{'a', 200}}), "a1-9");
}

TEST_F(RenderTest, EmptyWidthRendersAt1024By768) {
  AddClip(MakeClip("a.mov", 200, 4));
  SetFields("25", "1", "0", "", "48");
  // With scaling on, the clip fills the whole output, which is why a point near the far corner, at
  // 1000, 700, holds the clip's colour.
  window->CheckBox2().SetValue(true);
  Render();
  auto out = Decode();
  EXPECT_EQ(out.width, 1024);
  EXPECT_EQ(out.height, 768);
  // A 4-frame clip gives 3 frames, one fewer than it holds, like every clip's last step.
  EXPECT_EQ(out.frames, 3);
  EXPECT_EQ(out.Pixel(0, 1000, 700), ClipColor(200, 1));
}

TEST_F(RenderTest, NeverOverwritesAnExistingOutput) {
  AddClip(MakeClip("a.mov", 200, 10));
  SetFields("25", "1", "0");
  // Both the plain name and the first numbered name are taken beforehand, so the render must write
  // under the next free name, o00002kovrel_output.mov, and leave both existing files as they were.
  std::ofstream(OutputFile()) << "first";
  std::ofstream(OutputFile("o00001kovrel_output.mov")) << "second";
  Render();
  EXPECT_EQ(OutputNames(),
            (std::vector<std::string>{"kovrel_output.mov", "o00001kovrel_output.mov", "o00002kovrel_output.mov"}));
  EXPECT_EQ(ReadFile(OutputFile()), "first");
  EXPECT_EQ(ReadFile(OutputFile("o00001kovrel_output.mov")), "second");
  EXPECT_EQ(Runs(Decode("o00002kovrel_output.mov"), {{'a', 200}}), "a1-9");
}

TEST_F(RenderTest, FinishTextGivesTheLengthAndTheDoneWindowOpens) {
  AddClip(MakeClip("a.mov", 200, 51));
  SetFields("20", "1", "0");
  // Checked before the render, so the window found afterwards is one this render opened.
  ASSERT_EQ(DoneWindowIfOpen(), nullptr);
  Render();
  // 50 frames at 20 frames per second.
  EXPECT_EQ(Decode().frames, 50);
  EXPECT_EQ(window->processlabel().Text(), "Finished 2.5 seconds");
  EXPECT_NE(DoneWindowIfOpen(), nullptr);
}

// The finish text reads the FPS field again; emptied during the render, the render's own rate
// stands in rather than a division by zero.
TEST_F(RenderTest, FinishTextKeepsTheRenderRateWhenTheFieldIsEmptiedMeanwhile) {
  AddClip(MakeClip("a.mov", 200, 51));
  SetFields("20", "1", "0");
  // The field is emptied on the fifth pass of the background task, while frames are still being
  // written.
  DuringRender(5, [this] { window->fpsfield().SetText(""); });
  Render();
  EXPECT_EQ(Decode().frames, 50);
  EXPECT_EQ(window->processlabel().Text(), "Finished 2.5 seconds");
}

struct TimeScaleCase {
  std::string fps;
  std::string timeBase;
};
void PrintTo(const TimeScaleCase& c, std::ostream* os) { *os << c.fps; }

class RenderTimeScaleTest : public RenderTest, public ::testing::WithParamInterface<TimeScaleCase> {};

TEST_P(RenderTimeScaleTest, TrackTimeScaleIsFpsTimes100) {
  const auto& c = GetParam();
  AddClip(MakeClip("a.mov", 200, 10));
  SetFields(c.fps, "1", "0");
  Render();
  // The track's time scale is the rate times 100, so 25 fps gives 1/2500 and 29.97 gives 1/2997.
  EXPECT_EQ(testsupport::FfprobeStream(OutputFile(), "time_base"), "time_base=" + c.timeBase + "\n");
  auto times = testsupport::FfprobeFrameTimes(OutputFile());
  ASSERT_EQ(times.size(), 9u);
  const double fps = std::stod(c.fps);
  // Each frame starts at k / fps: at 29.97 fps, frame 1 is at 100/2997 s, a whole number of ticks,
  // and the 0.0005 s tolerance allows only for rounding in what ffprobe reports.
  for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], k / fps, 0.0005) << "frame " << k;
}

INSTANTIATE_TEST_SUITE_P(Table, RenderTimeScaleTest,
                         ::testing::Values(TimeScaleCase{"25", "1/2500"}, TimeScaleCase{"29.97", "1/2997"}),
                         [](const auto& info) { return info.index == 0 ? std::string("Fps25") : "Fps2997"; });

struct RemovedCase {
  std::string name;
  bool audioOnly;  // else a text file
  // The index in the clip list at which the bad file is inserted among a and c: 0 is first, 2 is
  // last.
  int position;
};
void PrintTo(const RemovedCase& c, std::ostream* os) { *os << c.name; }

class RenderRemovedTest : public RenderTest, public ::testing::WithParamInterface<RemovedCase> {};

// A clip that does not open, or has no video track, leaves the clip list for good; the clip
// editor's index stays where it was, and the next move of the editor starts from there.
TEST_P(RenderRemovedTest, ClipWithoutPicturesIsRemovedFromTheList) {
  const auto& c = GetParam();
  std::vector<std::string> names{"a.mov", "c.mov"};
  auto bad = c.audioOnly ? MakeAudioOnly("x.mov", 1) : MakeTextFile("x.mov");
  auto a = MakeClip("a.mov", 200, 30);
  auto b = MakeClip("c.mov", 40, 30);
  std::vector<std::filesystem::path> files{a, b};
  files.insert(files.begin() + c.position, bad);
  for (const auto& file : files) AddClip(file);
  // With three clips, index 2 is the last entry; once the bad clip is removed, the list holds two
  // and the index points past its end.
  window->curfile = 2;
  SetFields("25", "1", "0");
  Render();
  std::vector<std::string> left;
  for (const auto& clip : window->fft) left.push_back(clip->name());
  EXPECT_EQ(left, names);
  // The bad clip adds no frames: the output is what a and c alone would give in one-second steps.
  EXPECT_EQ(Runs(Decode(), {{'a', 200}, {'c', 40}}), "a1-25 c1-25 a26-29 c26-29");
  EXPECT_TRUE(Messages().empty());

  EXPECT_EQ(window->curfile, 2) << "the render does not move the editor";
  // The editor's text is counted from 1, so index 1 shows as "2/2".
  window->BevelButton1().Push();  // "prev file": 2 - 1 is within the list
  EXPECT_EQ(window->curfile, 1);
  EXPECT_EQ(window->fileeditprinttoscreen().Text(), "2/2 c.mov");
  window->curfile = 2;
  // With two clips, index 2 is past the end, so the editor wraps round to the first clip.
  window->fileeditnavi(0);  // as a settings log read does: past the end goes to the first
  EXPECT_EQ(window->curfile, 0);
  EXPECT_EQ(window->fileeditprinttoscreen().Text(), "1/2 a.mov");
}

INSTANTIATE_TEST_SUITE_P(Table, RenderRemovedTest,
                         ::testing::Values(RemovedCase{"TextFileFirst", false, 0},
                                           RemovedCase{"TextFileBetween", false, 1},
                                           RemovedCase{"AudioOnlyBetween", true, 1},
                                           RemovedCase{"AudioOnlyLast", true, 2}),
                         [](const auto& info) { return info.param.name; });

// Every clip removed after the output exists: a movie without frames, and the editor at 0.
TEST_F(RenderTest, OnlyAudioClipsLeaveAnEmptyListAndFinish) {
  AddClip(MakeAudioOnly("x.mov", 1));
  window->curfile = 0;
  SetFields("25", "1", "0");
  Render();
  EXPECT_TRUE(window->fft.empty());
  EXPECT_EQ(window->curfile, 0);
  // No clip is left to play, so the movie has no frames and its length shows as 0 seconds.
  EXPECT_EQ(window->processlabel().Text(), "Finished 0 seconds");
  // The output file stays, because the clip is removed only after the output movie exists.
  EXPECT_TRUE(std::filesystem::exists(OutputFile()));
}

// The hidden mode writes its black first frame, closes and reopens the movie, makes no
// composite pictures and flattens a second copy; its crossfade steps must not crash.
TEST_F(RenderTest, HiddenModeLeavesTwoFilesAndSurvivesCrossfadeSteps) {
  AddClip(MakeClip("a.mov", 200, 30));
  AddClip(MakeClip("b.mov", 40, 30));
  SetFields("25", "1", "50");
  // Unchecking this box is what turns on the hidden mode: the next line checks that it cleared
  // Module1::greedsoftensstones.
  window->greedCheckbox1().SetValue(false);
  ASSERT_FALSE(Module1::greedsoftensstones);
  Render();
  EXPECT_EQ(OutputNames(), (std::vector<std::string>{"kovrel_output the with.mov", "kovrel_output.mov"}));
  for (const char* name : {"kovrel_output.mov", "kovrel_output the with.mov"}) {
    SCOPED_TRACE(name);
    auto out = Decode(name);
    ASSERT_GE(out.frames, 1);
    EXPECT_EQ(out.width, 64);
    // The hidden mode's first frame is black in both files, whatever colours the clips have.
    EXPECT_EQ(out.Pixel(0, 10, 10), (std::array<int, 3>{0, 0, 0}));
  }
  EXPECT_TRUE(Messages().empty());
  // 25 + 25 + 5 + 5 frames made, though the closed track takes none after the black one.
  EXPECT_EQ(window->processlabel().Text(), "Finished 2.4 seconds");
}

}  // namespace
