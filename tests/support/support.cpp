#include "tests/support/support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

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

CommandResult Run(const std::vector<std::string>& argv) {
  CommandResult result;
  int pipeEnds[2];
  if (argv.empty() || pipe(pipeEnds) != 0) return result;
  pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  std::array<char, 65536> buffer;
  ssize_t got;
  while ((got = read(pipeEnds[0], buffer.data(), buffer.size())) > 0) result.output.append(buffer.data(), got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    const bool graph = i >= 3 && args[i - 1] == "-i" && args[i - 3] == "-f" && args[i - 2] == "lavfi";
    if (args[i] == "-i" && !(i >= 2 && args[i - 2] == "-f" && args[i - 1] == "lavfi")) return false;
    if (!graph && args[i].find('/') != std::string::npos && std::filesystem::exists(args[i], error)) return false;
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

std::vector<uint8_t> DecodeRgb24(const std::filesystem::path& file, int& width, int& height,
                                 int& frameCount) {
  std::istringstream size(FfprobeStream(file, "width,height"));
  width = height = frameCount = 0;
  for (std::string line; std::getline(size, line);) {
    if (line.rfind("width=", 0) == 0) width = std::atoi(line.c_str() + 6);
    if (line.rfind("height=", 0) == 0) height = std::atoi(line.c_str() + 7);
  }
  auto raw = Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file.string(), "-map", "0:v:0",
                  "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"})
                 .output;
  std::size_t frameBytes = std::size_t(width) * height * 3;
  if (frameBytes > 0) frameCount = int(raw.size() / frameBytes);
  std::vector<uint8_t> rgb(raw.size());
  if (!raw.empty()) std::memcpy(rgb.data(), raw.data(), raw.size());  // a long render is many megabytes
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

}  // namespace testsupport
