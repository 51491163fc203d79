/*
 * Supports the render tests. SetUp swaps in scripted dialogs and a fresh Window1, and TearDown
 * undoes that and puts Module1 globals back. The clip makers write small movies with ffmpeg into
 * the clips folder, AddClip appends them to the window's fft list, and SetFields fills the
 * window's text fields. Render queues the answers the render asks for and runs it, then Decode
 * reads the output back as rgb24 frames. Runs, ClipColor, Mix and Near turn those frames into text
 * runs or compare them with expected colours.
 */
#include "tests/engine/render_fixture.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/done_window.h"
#include "engine/module1.h"
#include "platform/ui/events.h"
#include "platform/core/folderitem.h"
#include "tests/support/shared_fixtures.h"

RenderTest::RenderTest() = default;
RenderTest::~RenderTest() = default;

void RenderTest::SetUp() {
  auto scripted = std::make_unique<platform::ScriptedDialogs>();
  // A raw pointer is kept so tests can queue answers and count shown items after ownership passes
  // to the platform.
  dialogs = scripted.get();
  previousDialogs = platform::SetDialogs(std::move(scripted));
  window = std::make_unique<Window1>();
  // Cleared here and again in TearDown so no value left by another test reaches this one.
  Module1::last147 = nullptr;
}

void RenderTest::TearDown() {
  // The timer goes before the window so its callback, which reads the rendering window's label,
  // cannot run against a destroyed window.
  duringRender.reset();
  platform::SetCancelKeysHeldForTesting(false);
  if (auto* done = DoneWindowIfOpen()) done->close();
  window.reset();
  // The previous dialogs come back, which releases the scripted ones that `dialogs` points to.
  platform::SetDialogs(std::move(previousDialogs));
  Module1::scalingbeforeaddtomov = false;
  Module1::greedsoftensstones = true;
  Module1::last147 = nullptr;
}

std::filesystem::path RenderTest::MakeClip(const std::string& name, int red, int frames, double fps, int width,
                                           int height) {
  auto file = clips.Path() / name;
  // PNG frames are lossless, so the colour that numbers each frame decodes exactly.
  EXPECT_TRUE(testsupport::MakeNumberedClip(file, width, height, fps, frames, red, {"-c:v", "png"}));
  return file;
}

std::filesystem::path RenderTest::MakeGradientClip(const std::string& name, int frames) {
  auto file = clips.Path() / name;
  // Red rises 4 per column, green 5 per row and blue 8 per frame number.
  EXPECT_TRUE(testsupport::FfmpegOnce({"-f", "lavfi", "-i",
                                       "color=c=black:s=64x48:r=25,format=rgb24,geq=r='X*4':g='Y*5':b='N*8'",
                                       "-frames:v", std::to_string(frames), "-c:v", "png", file.string()}));
  return file;
}

std::filesystem::path RenderTest::MakeAudioOnly(const std::string& name, double seconds) {
  auto file = clips.Path() / name;
  EXPECT_TRUE(testsupport::FfmpegOnce({"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds),
                                       "-c:a", "pcm_s16le", file.string()}));
  return file;
}

std::filesystem::path RenderTest::MakeTextFile(const std::string& name) {
  auto file = clips.Path() / name;
  std::ofstream(file) << "not a movie\n";
  return file;
}

folderitemandPtr RenderTest::AddClip(const std::filesystem::path& file) {
  auto clip = std::make_shared<folderitemand>(platform::FolderItem::FromPath(file));
  window->fft.push_back(clip);
  return clip;
}

void RenderTest::SetFields(const std::string& fps, const std::string& p1, const std::string& fading,
                           const std::string& width, const std::string& height) {
  window->fpsfield().SetText(fps);
  window->passf(0).SetText(p1);
  window->haivy().SetText(fading);
  window->wwfield().SetText(width);
  window->HField().SetText(height);
}

void RenderTest::Render(const std::string& codec) {
  // One folder answer and one compression answer are queued before the call, for the render's
  // folder and compression prompts.
  dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(output.Path()));
  platform::CompressionSettings settings;
  settings.codec = codec;
  dialogs->compressionAnswers.push_back(settings);
  window->Thisfunction(0);
}

void RenderTest::RenderEarlier(const std::string& codec) {
  dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(output.Path()));
  platform::CompressionSettings settings;
  settings.codec = codec;
  dialogs->compressionAnswers.push_back(settings);
  window->ThisfunctionOLD(0);
}

void RenderTest::DuringRender(int passes, std::function<void()> action) {
  duringRender = std::make_unique<QTimer>();
  duringRender->setInterval(0);
  // The count is shared, so every copy of the lambda advances the same counter.
  auto count = std::make_shared<int>(0);
  QObject::connect(duringRender.get(), &QTimer::timeout, [this, count, passes, action] {
    // Passes are counted once the output exists, after the step list is built.
    if (Rendering().processlabel().Text() != "Started..." || Shown("compression") == 0) return;
    // The action runs once, on the `passes`-th qualifying tick, and the timer then stops.
    if (++*count != passes) return;
    duringRender->stop();
    action();
  });
  duringRender->start();
}

std::vector<std::string> RenderTest::OutputNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(output.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int RenderTest::Shown(const std::string& kind) const {
  return int(std::count_if(dialogs->shown.begin(), dialogs->shown.end(),
                           [&](const auto& item) { return item.kind == kind; }));
}

std::array<int, 3> RenderTest::Decoded::Pixel(int n, int x, int y) const {
  // Frames, then rows, then columns, with 3 bytes each. Frame 1 at (2, 3) of a 64 x 48 output
  // starts at (3072 + 192 + 2) x 3 = 9798.
  std::size_t at = (std::size_t(n) * height * width + std::size_t(y) * width + x) * 3;
  // Out of range gives -1s, which match no hue.
  if (at + 2 >= rgb.size()) return {-1, -1, -1};
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

RenderTest::Decoded RenderTest::Decode(const std::string& name) const {
  Decoded decoded;
  decoded.rgb = testsupport::DecodeRgb24(output.Path() / name, decoded.width, decoded.height, decoded.frames);
  return decoded;
}

std::string RenderTest::Runs(const Decoded& out, const std::vector<std::pair<char, int>>& hues, int first,
                             int count) {
  // A negative count reads to the last frame. Otherwise the window is clipped to the frames
  // decoded.
  const int end = count < 0 ? out.frames : std::min(out.frames, first + count);
  std::ostringstream text;
  char runClip = 0;
  int runFirst = -1, runLast = -1;
  // Writes the current run as "?", "a7" or "a1-25", separated by spaces.
  auto flush = [&] {
    if (runClip == 0) return;
    if (text.tellp() > 0) text << ' ';
    if (runClip == '?') text << '?';
    else if (runFirst == runLast) text << runClip << runFirst;
    else text << runClip << runFirst << '-' << runLast;
  };
  for (int n = first; n < end; ++n) {
    auto pixel = out.Pixel(n, 2, 2);
    char clip = '?';
    int frame = -1;
    for (const auto& [letter, red] : hues) {
      // Red must be within 1 of the hue. A later matching hue overrides an earlier one.
      if (std::abs(pixel[0] - red) > 1) continue;
      clip = letter;
      frame = testsupport::FrameNumberFromColor(uint8_t(pixel[0]), uint8_t(pixel[1]), uint8_t(pixel[2]), red);
    }
    // A run grows only when the same clip shows the very next frame number, so a repeat or a jump
    // starts a new run.
    if (clip == runClip && clip != '?' && frame == runLast + 1) {
      runLast = frame;
      continue;
    }
    // Unknown frames in a row merge into one "?".
    if (clip == '?' && runClip == '?') continue;
    flush();
    runClip = clip;
    runFirst = runLast = frame;
  }
  flush();
  return text.str();
}

// Green counts 8 per frame and blue adds 64 per wrap. For n = 33, 264 gives green 8 and blue 64.
std::array<int, 3> ClipColor(int red, int n) { return {red, (n * 8) % 256, (n * 8) / 256 * 64}; }

std::array<int, 3> Mix(const std::array<int, 3>& outgoing, const std::array<int, 3>& incoming, double amount) {
  std::array<int, 3> mixed{};
  // Rounded to nearest: 200 and 40 at 0.25 give 160.
  for (int c = 0; c < 3; ++c) mixed[c] = int(std::lround(outgoing[c] * (1 - amount) + incoming[c] * amount));
  return mixed;
}

::testing::AssertionResult Near(const std::array<int, 3>& actual, const std::array<int, 3>& expected,
                                int tolerance) {
  for (int c = 0; c < 3; ++c) {
    // Fails at the first channel off by more than the tolerance and prints both triplets.
    if (std::abs(actual[c] - expected[c]) > tolerance)
      return ::testing::AssertionFailure() << "(" << actual[0] << "," << actual[1] << "," << actual[2]
                                           << ") is not (" << expected[0] << "," << expected[1] << ","
                                           << expected[2] << ")";
  }
  return ::testing::AssertionSuccess();
}
