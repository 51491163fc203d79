#include "tests/support/support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/movie.h"
#include "tests/support/shared_fixtures.h"

namespace testsupport {

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  path_ = std::filesystem::temp_directory_path() / ("kovrel-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {

// Starts argv with its standard output on a pipe and its standard error on /dev/null; -1 when it
// cannot. posix_spawn, not fork: a test process holding frames and sanitizer shadow would have
// its page tables copied for every ffmpeg it starts.
pid_t Spawn(const std::vector<std::string>& argv, int& output) {
  int pipeEnds[2];
  if (argv.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return -1;
  }
  output = pipeEnds[0];
  return child;
}

// Reads the child's output to its end, hands each piece to `take`, and answers its exit status.
template <typename Take>
int ReadToEnd(pid_t child, int output, Take take) {
  std::array<char, 65536> buffer;
  ssize_t got;
  while ((got = read(output, buffer.data(), buffer.size())) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) take(buffer.data(), std::size_t(got));
  close(output);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CommandResult Run(const std::vector<std::string>& argv) {
  CommandResult result;
  int output = -1;
  const pid_t child = Spawn(argv, output);
  if (child < 0) return result;
  result.status = ReadToEnd(child, output, [&](const char* data, std::size_t size) { result.output.append(data, size); });
  return result;
}

bool FfmpegUncached(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"ffmpeg", "-y", "-nostdin", "-loglevel", "error"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv).status == 0;
}

namespace {

// True when every input is a lavfi graph, nothing but the last argument names a file, and that
// one is a single movie: what such a command makes depends on its arguments alone.
bool MadeFromArgumentsAlone(const std::vector<std::string>& args) {
  if (args.size() < 2) return false;
  const std::filesystem::path output = args.back();
  const std::string name = output.filename().string();
  if (name.empty() || name == "-" || name.find('%') != std::string::npos || !output.has_extension() ||
      output.string().rfind("/dev/", 0) == 0)
    return false;
  std::error_code error;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "-i") {
      if (i < 2 || args[i - 2] != "-f" || args[i - 1] != "lavfi") return false;
      ++i;  // the graph: its slashes divide, they name no file
    } else if (args[i].find('/') != std::string::npos && std::filesystem::exists(args[i], error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool Ffmpeg(const std::vector<std::string>& args) {
  return MadeFromArgumentsAlone(args) ? FfmpegOnce(args) : FfmpegUncached(args);
}

bool MakeGifClaimingScreen(const std::filesystem::path& file, int width, int height) {
  if (!Ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=10", "-frames:v", "12", file.string()})) return false;
  std::fstream gif(file, std::ios::in | std::ios::out | std::ios::binary);
  const char screen[4] = {char(width & 0xff), char((width >> 8) & 0xff), char(height & 0xff),
                          char((height >> 8) & 0xff)};
  gif.seekp(6);  // the logical screen's width and height, little-endian
  gif.write(screen, sizeof screen);
  return bool(gif);
}

std::string FfprobeStream(const std::filesystem::path& file, const std::string& entries) {
  return Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=" + entries,
              "-of", "default=noprint_wrappers=1", file.string()})
      .output;
}

std::vector<double> FfprobeFrameTimes(const std::filesystem::path& file) {
  auto output = Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                     "frame=pts_time", "-of", "csv=p=0", file.string()})
                    .output;
  std::vector<double> times;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line != "N/A") times.push_back(std::atof(line.c_str()));
  }
  return times;
}

namespace {

// The first video stream's width, height and frame count (0 where the container has none), read
// by FFmpeg's demuxer as ffprobe reads them, in this process: most renders a test makes are read
// back, and starting ffprobe costs a fifth of a second of a core.
void ProbeVideoStream(const std::filesystem::path& file, int& width, int& height, long long& frames) {
  width = height = 0;
  frames = 0;
  AVFormatContext* opened = nullptr;
  if (avformat_open_input(&opened, file.c_str(), nullptr, nullptr) < 0) return;
  const platform::ff::InputContext input(opened);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream& stream = *input->streams[i];
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    width = stream.codecpar->width;
    height = stream.codecpar->height;
    frames = stream.nb_frames;
    return;
  }
}

}  // namespace

std::vector<uint8_t> DecodeRgb24(const std::filesystem::path& file, int& width, int& height,
                                 int& frameCount) {
  frameCount = 0;
  long long counted = 0;
  ProbeVideoStream(file, width, height, counted);
  // Straight into the frames' buffer, sized from the stream's frame count where it has one: a
  // long render is many megabytes.
  std::vector<uint8_t> rgb;
  const std::size_t frameBytes = std::size_t(width) * height * 3;
  if (counted > 0 && counted < 100000) rgb.reserve(std::size_t(counted + 1) * frameBytes);
  int output = -1;
  const pid_t child = Spawn({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file.string(), "-map", "0:v:0",
                             "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                            output);
  if (child >= 0)
    ReadToEnd(child, output, [&](const char* data, std::size_t size) { rgb.insert(rgb.end(), data, data + size); });
  if (frameBytes > 0) frameCount = int(rgb.size() / frameBytes);
  return rgb;
}

bool MakeNumberedClip(const std::filesystem::path& file, int width, int height, double fps, int frames,
                      int red, const std::vector<std::string>& extraArgs) {
  std::ostringstream rate;
  rate << fps;
  std::vector<std::string> args{"-f", "lavfi", "-i", NumberedClipSource(width, height, rate.str(), red),
                                "-frames:v", std::to_string(frames)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  args.push_back(file.string());
  return FfmpegOnce(args);
}

std::string NumberedClipSource(int width, int height, const std::string& rate, int red) {
  // The flat colour is worked out on 2 x 2 and copied up: geq's own pixels, without its cost at 4K.
  std::ostringstream source;
  source << "color=c=black:s=2x2:r=" << rate << ",format=rgb24,geq=r='" << red
         << "':g='mod(N*8\\,256)':b='floor(N*8/256)*64',scale=" << width << ":" << height
         << ":flags=neighbor,setsar=1";
  return source.str();
}

int FrameNumberFromColor(uint8_t red, uint8_t green, uint8_t blue, int expectedRed) {
  if (std::abs(int(red) - expectedRed) > 24) return -1;
  int high = int(std::lround(blue / 64.0));
  int low = int(std::lround(green / 8.0));
  return high * 32 + low;
}

int NumberedFrameShown(platform::Movie& movie, int n, int expectedRed) {
  auto picture = movie.MoviePictureFramesMBS(movie.SampleTimes().at(std::size_t(n)));
  if (!picture) return -2;
  uint32_t rgb = picture->Pixel(picture->Width() / 2, picture->Height() / 2);
  return FrameNumberFromColor(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), expectedRed);
}

TestsInChild RunTestsInChild(const std::string& filter, const std::function<void()>& prepare) {
  pid_t child = fork();
  if (child == 0) {
    if (prepare) prepare();
    const std::string option = "--gtest_filter=" + filter;
    execl("/proc/self/exe", "/proc/self/exe", option.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  TestsInChild run;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  return run;
}

}  // namespace testsupport
