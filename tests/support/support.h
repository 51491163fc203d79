#pragma once
// Shared test helpers: temporary folders, running the ffmpeg/ffprobe CLIs, reading their output.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform {
class Movie;
}

namespace testsupport {

// Polls `check` every `every` until it answers true or `limit` has passed; a last try at the end.
template <class Check>
bool WaitFor(Check check, std::chrono::milliseconds limit,
             std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (check()) return true;
    std::this_thread::sleep_for(every);
  }
  return check();
}

// A fresh folder removed with everything in it when the object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

struct CommandResult {
  int status = -1;
  std::string output;  // standard output only
};
// Runs argv directly (no shell); standard error goes to /dev/null.
CommandResult Run(const std::vector<std::string>& argv);

// Runs `ffmpeg -y -loglevel error <args>`; true on success. A movie made from lavfi sources
// alone is made once per build tree and copied after (FfmpegOnce): both test builds and every
// rerun get the same bytes without paying for the generator again.
bool Ffmpeg(const std::vector<std::string>& args);
// The same, always run: for what FfmpegOnce itself makes.
bool FfmpegUncached(const std::vector<std::string>& args);

// What a run of this test program again, for the tests `filter` names ("Suite.*"), came to.
struct TestsInChild {
  int exitCode = -1;  // -1 when it did not exit
  double peakMegabytes = 0;
};
// `prepare` runs in the child before the program starts again there: its environment, its limits.
TestsInChild RunTestsInChild(const std::string& filter, const std::function<void()>& prepare = {});

// ffprobe -show_entries for the first video stream, as key=value text.
std::string FfprobeStream(const std::filesystem::path& file, const std::string& entries);
// Presentation times (seconds) of every decoded video frame, in order.
std::vector<double> FfprobeFrameTimes(const std::filesystem::path& file);
// Decodes every video frame to raw RGB24 at its own size; frames concatenated.
std::vector<uint8_t> DecodeRgb24(const std::filesystem::path& file, int& width, int& height,
                                 int& frameCount);

// A clip whose every frame n is a flat colour: red = clipHue fixed, green = (n * 8) % 256,
// blue = (n * 8) / 256 * 64, so the frame number is readable back after lossy coding.
// Made by the ffmpeg CLI with a geq filter, once per build tree for the same arguments (see
// FfmpegOnce); extra args go before the output name and may name no input file.
bool MakeNumberedClip(const std::filesystem::path& file, int width, int height, double fps,
                      int frames, int red, const std::vector<std::string>& extraArgs = {});
// The lavfi source of such a clip at a frame rate given as text ("25", "30000/1001"), for
// command lines MakeNumberedClip does not cover (several inputs, a length limit with -t).
std::string NumberedClipSource(int width, int height, const std::string& rate, int red);
// A twelve-frame 64 x 48 GIF whose logical screen says width x height: each decoded frame is
// that large, from a file of a few kilobytes.
bool MakeGifClaimingScreen(const std::filesystem::path& file, int width, int height);
// Reads the frame number back from a pixel of such a clip (-1 when it does not fit).
int FrameNumberFromColor(uint8_t red, uint8_t green, uint8_t blue, int expectedRed);
// The frame number a movie of such a clip shows for sample `n`, read from the middle of its
// picture: -1 when it shows another clip, -2 when it shows none.
int NumberedFrameShown(platform::Movie& movie, int n, int expectedRed);

}  // namespace testsupport
