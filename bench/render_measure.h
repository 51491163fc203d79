#pragma once
// The parent side of bench_render, shared by its 720p and 4K halves: Kovrel's render run as a
// child and read back, the codecs' own runs, PSNR against Kovrel's output, medians and spreads,
// and the cores every run gets.
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/render_peer.h"
#include "bench/render_support.h"

namespace benchrender {

// Runs argv, waits, and gives its wall time in seconds (negative when it failed).
inline double RunTimed(const std::vector<std::string>& argv) {
  const ChildRun run = RunChild(argv);
  return run.ok ? run.seconds : -1;
}

// What a render sets besides the standard mix: the output size and the "Scale Mov frames to
// output size" box. They reach the child in the environment, since a child built before them
// takes no more arguments than the standard mix's; it answers with an OPTIONS line.
struct RenderOptions {
  int width = 1280, height = 720;
  bool scale = false;
  std::string Text() const {
    return std::to_string(width) + " " + std::to_string(height) + " " + (scale ? "1" : "0");
  }
};

inline constexpr const char* kOptionsVariable = "KOVREL_BENCH_RENDER";

struct KovrelRun {
  bool ok = false;
  bool optionsIgnored = false;  // the child rendered without the options it was given
  double seconds = 0;           // the whole child process, from outside, as the peer is timed
  double cpuSeconds = 0, renderSeconds = 0, peakMb = 0, rssBeforeMb = 0, rssAfterMb = 0;
  int threads = 0, frames = 0;
  long long decoded = -1;
  double Fps() const { return seconds > 0 ? frames / seconds : 0; }
  double CoresBusy() const { return seconds > 0 ? cpuSeconds / seconds : 0; }
};

// The program whose --render mode is Kovrel's side: this one, or another build's bench_render.
inline std::string& KovrelProgram() {
  static std::string program = fs::canonical("/proc/self/exe").string();
  return program;
}

inline KovrelRun RunKovrel(const fs::path& clips, int count, const fs::path& output, double start,
                           const std::optional<RenderOptions>& options = std::nullopt) {
  KovrelRun run;
  fs::remove_all(output);
  fs::create_directories(output);
  if (options) setenv(kOptionsVariable, options->Text().c_str(), 1);
  const ChildRun child = RunChild(
      {KovrelProgram(), "--render", clips.string(), std::to_string(count), output.string(), std::to_string(start)},
      true);
  if (options) unsetenv(kOptionsVariable);
  std::istringstream lines(child.output);
  double childPeak = 0;
  bool optionsTaken = false;
  for (std::string line; std::getline(lines, line);) {
    if (std::sscanf(line.c_str(), "CHILD %lf %lf %d %lf %lf %lld", &run.renderSeconds, &childPeak, &run.threads,
                    &run.rssBeforeMb, &run.rssAfterMb, &run.decoded) == 6)
      run.ok = true;
    if (options && line == "OPTIONS " + options->Text()) optionsTaken = true;
  }
  run.optionsIgnored = options && !optionsTaken;
  run.ok = child.ok && run.ok && !run.optionsIgnored;
  run.seconds = child.seconds;
  run.cpuSeconds = child.cpuSeconds;
  run.peakMb = child.peakMegabytes;
  run.frames = CountFrames(output / "kovrel_output.mov");
  return run;
}

// Decoding the given streams, all in one process with ffmpeg's own threading.
inline std::vector<std::string> DecodeCommand(const std::vector<fs::path>& streams) {
  std::vector<std::string> argv;
  for (const fs::path& stream : streams) argv.insert(argv.end(), {"-i", stream.string()});
  for (std::size_t i = 0; i < streams.size(); ++i)
    argv.insert(argv.end(), {"-map", std::to_string(i) + ":v", "-f", "null", "-"});
  return Ffmpeg(argv);
}

// The input `argv` encoded into `output` with Kovrel's encoder settings at that size; without an
// output, only read (the reading's CPU time is taken off the encoding's).
inline std::vector<std::string> EncodedOrRead(std::vector<std::string> argv, const fs::path& output,
                                              int width = 1280, int height = 720) {
  if (output.empty()) {
    argv.insert(argv.end(), {"-f", "null", "-"});
    return Ffmpeg(argv);
  }
  const auto encoder = EncoderArgs(width, height);
  argv.insert(argv.end(), encoder.begin(), encoder.end());
  argv.push_back(output.string());
  return Ffmpeg(argv);
}

// Kovrel's own output frames, decoded to raw 4:2:0, through Kovrel's encoder settings.
inline std::vector<std::string> EncodeCommand(const fs::path& raw, const fs::path& output) {
  return EncodedOrRead({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1280x720", "-r", "25", "-i", raw.string()},
                       output);
}

// A movie's frames decoded and encoded again with Kovrel's encoder settings; for outputs too
// large to keep as raw frames on disk.
inline std::vector<std::string> ReencodeCommand(const fs::path& movie, const fs::path& output, int width,
                                                int height) {
  return EncodedOrRead({"-i", movie.string()}, output, width, height);
}

// The lowest PSNR of the frames of two movies compared in order (identical frames count as 99 dB),
// and how many frames were compared; a negative PSNR when they could not be compared.
inline std::pair<double, int> LowestPsnr(const fs::path& a, const fs::path& b, const fs::path& stats) {
  const std::string graph = "[0:v]setpts=N/(25*TB)[a];[1:v]setpts=N/(25*TB)[b];[a][b]psnr=stats_file='" +
                            stats.string() + "'";
  if (RunTimed(Ffmpeg({"-i", a.string(), "-i", b.string(), "-lavfi", graph, "-f", "null", "-"})) < 0) return {-1, 0};
  std::ifstream lines(stats);
  double lowest = 99;
  int frames = 0;
  for (std::string line; std::getline(lines, line); ++frames) {
    const std::size_t at = line.find("psnr_avg:");
    if (at == std::string::npos) return {-1, 0};
    const std::string value = line.substr(at + 9, line.find(' ', at) - at - 9);
    if (value != "inf") lowest = std::min(lowest, std::atof(value.c_str()));
  }
  return {frames > 0 ? lowest : -1, frames};
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double Largest(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

inline std::string Spread(const std::vector<double>& values) {
  if (values.empty()) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.3f..%.3f", *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
  return text;
}

// Four cores, as a render would have on a typical machine, the same for every run.
inline void UseFourCores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) <= 4) return;
  cpu_set_t four;
  CPU_ZERO(&four);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 4; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &four), ++taken;
  sched_setaffinity(0, sizeof four, &four);
}

inline int CoresUsed() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return std::max(1, CPU_COUNT(&allowed));
}

inline double Fps(int frames, const ChildRun& run) { return run.ok ? frames / std::max(run.seconds, 1e-9) : 0; }

inline void PrintResult(const char* name, double value, bool known = true) {
  if (known) std::printf("RESULT %s %.3f\n", name, value);
  else std::printf("RESULT %s n/a\n", name);
}

inline void PrintFigure(const char* name, const std::vector<double>& values) {
  std::printf("  %-28s median %8.3f  spread %s\n", name, Median(values), Spread(values).c_str());
}

inline double PerFrame(const KovrelRun& run) { return run.frames > 0 ? run.seconds / run.frames : 0; }

}  // namespace benchrender
