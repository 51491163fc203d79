// The standard mix: four 20 s 1280x720 25 fps H.264 clips, P1 = 1 s, Fading 25, each clip
// starting 5 s in (60 s of output), H.264 at the writer's default quality. Kovrel's real render
// path (the main window, scripted dialogs) against one ffmpeg command making the same mix with
// trim and xfade. Each render runs in a child process so that its wall time and peak memory are
// its own. A second Kovrel render of 240 s (80 s clips) shows whether memory grows with length.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/render_support.h"

namespace fs = std::filesystem;
using benchrender::CountFrames;
using benchrender::kClips;
using benchrender::MakeClips;
using benchrender::RenderInThisProcess;
using benchrender::RunChild;

namespace {

constexpr double kFading = 0.25;

// One ffmpeg command for the same mix: 1 s segments cycling through the clips, each crossfaded
// into the next over the fade length.
std::vector<std::string> FfmpegMix(const fs::path& clips, const fs::path& output, double start, int steps) {
  std::vector<std::string> argv{"ffmpeg", "-y", "-nostdin", "-loglevel", "error"};
  for (int i = 0; i < kClips; ++i) {
    argv.push_back("-i");
    argv.push_back((clips / ("clip" + std::to_string(i) + ".mp4")).string());
  }
  const int turns = steps / kClips;
  std::ostringstream graph;
  for (int i = 0; i < kClips; ++i) {
    graph << "[" << i << ":v]split=" << turns;
    for (int t = 0; t < turns; ++t) graph << "[c" << i << "_" << t << "]";
    graph << ";";
  }
  for (int s = 0; s < steps; ++s) {
    double from = start + s / kClips;
    graph << "[c" << s % kClips << "_" << s / kClips << "]trim=start=" << from << ":end=" << from + 1 + kFading
          << ",setpts=PTS-STARTPTS[s" << s << "];";
  }
  std::string last = "s0";
  for (int s = 1; s < steps; ++s) {
    std::string next = "x" + std::to_string(s);
    graph << "[" << last << "][s" << s << "]xfade=transition=fade:duration=" << kFading << ":offset=" << s * 1.0
          << "[" << next << "]" << (s + 1 < steps ? ";" : "");
    last = next;
  }
  for (const char* arg : {"-filter_complex"}) argv.push_back(arg);
  argv.push_back(graph.str());
  for (const char* arg : {"-map"}) argv.push_back(arg);
  argv.push_back("[" + last + "]");
  for (const char* arg : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"})
    argv.push_back(arg);
  argv.push_back((output / "ffmpeg_mix.mov").string());
  return argv;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--render")
    return RenderInThisProcess(argc, argv, argv[2], argv[3], std::atof(argv[4]));

  fs::path work = fs::temp_directory_path() / ("kovrel-bench-render-" + std::to_string(getpid()));
  fs::path shortClips = work / "clips20", longClips = work / "clips80";
  fs::path oursShort = work / "ours60", oursLong = work / "ours240", reference = work / "ffmpeg";
  for (const auto& folder : {shortClips, longClips, oursShort, oursLong, reference}) fs::create_directories(folder);
  std::printf("making clips...\n");
  if (!MakeClips(shortClips, 20) || !MakeClips(longClips, 80)) {
    std::printf("could not make the clips with the ffmpeg CLI\n");
    return 1;
  }
  const std::string self = fs::canonical("/proc/self/exe").string();
  auto ours = RunChild({self, "--render", shortClips.string(), oursShort.string(), "5"});
  auto ffmpeg = RunChild(FfmpegMix(shortClips, reference, 5, 60));
  auto oursLongRun = RunChild({self, "--render", longClips.string(), oursLong.string(), "20"});

  int oursFrames = CountFrames(oursShort / "kovrel_output.mov");
  int ffmpegFrames = CountFrames(reference / "ffmpeg_mix.mov");
  int longFrames = CountFrames(oursLong / "kovrel_output.mov");
  double oursFps = ours.seconds > 0 ? oursFrames / ours.seconds : 0;
  double ffmpegFps = ffmpeg.seconds > 0 ? ffmpegFrames / ffmpeg.seconds : 0;
  std::printf("%-22s %8s %8s %10s %10s\n", "run", "frames", "seconds", "frames/s", "peak MB");
  std::printf("%-22s %8d %8.2f %10.1f %10.1f%s\n", "kovrel 60 s", oursFrames, ours.seconds, oursFps,
              ours.peakMegabytes, ours.ok ? "" : "  (failed)");
  std::printf("%-22s %8d %8.2f %10.1f %10.1f%s\n", "ffmpeg trim+xfade 60 s", ffmpegFrames, ffmpeg.seconds, ffmpegFps,
              ffmpeg.peakMegabytes, ffmpeg.ok ? "" : "  (failed)");
  std::printf("%-22s %8d %8.2f %10.1f %10.1f%s\n", "kovrel 240 s", longFrames, oursLongRun.seconds,
              oursLongRun.seconds > 0 ? longFrames / oursLongRun.seconds : 0, oursLongRun.peakMegabytes,
              oursLongRun.ok ? "" : "  (failed)");
  std::printf("RESULT render_fps_ratio %.3f\n", ffmpegFps > 0 ? oursFps / ffmpegFps : 0);
  std::printf("RESULT render_peak_mb_60s %.1f\n", ours.peakMegabytes);
  std::printf("RESULT render_peak_mb_240s %.1f\n", oursLongRun.peakMegabytes);
  std::printf("RESULT ffmpeg_peak_mb_60s %.1f\n", ffmpeg.peakMegabytes);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return ours.ok && ffmpeg.ok && oursLongRun.ok ? 0 : 1;
}
