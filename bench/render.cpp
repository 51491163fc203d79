// The standard mix: four 20 s 1280x720 25 fps H.264 clips of moving, noisy content, P1 = 1 s,
// Fading 25, each clip starting 5 s in (60 s of output), H.264 at the writer's default settings.
// Kovrel's real render path (the main window, scripted dialogs) against the best one-command
// ffmpeg graph for the same work (bench/render_peer.h: the very source frames Kovrel shows, plain
// frames concatenated, only the fade frames mixed with Kovrel's weights, all in 4:2:0, Kovrel's
// exact encoder settings), against today's xfade graph, and against the codecs' own work: decoding
// exactly the pictures Kovrel decodes and encoding Kovrel's output frames with its settings, each
// run alone. Every side runs as a child process timed whole from outside (start-up, opening and
// teardown included); Kovrel's child also reports its render time, peak memory, most threads and
// frames decoded. Then a 64-clip render and a 240 s render show whether memory, threads and
// decoding work grow with the clip count or the output length.
//
// RESULT render_fps_ratio        Kovrel's frames per second / the best graph's
// RESULT render_fps_ratio_xfade  Kovrel's frames per second / the xfade graph's
// RESULT render_limit_ratio      Kovrel's frames per second / frames over (decode + encode wall s)
// RESULT render_cpu_over_work    Kovrel's CPU s / (decode CPU s + encode CPU s, less reading its raw input)
// RESULT render_peer_min_psnr    lowest per-frame PSNR (dB) of the best graph's output against Kovrel's
// (and further lines on clip count and output length). The 4K part, with its own RESULT lines,
// is in bench/render_4k.h, and the 10-bit 4K clips at their own size into a 3840x2160 output in
// bench/render_4k_out.h; --only-720p, --only-4k and --only-4k-out pick parts.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "app/window1.h"
#include "bench/render_4k.h"
#include "bench/render_4k_out.h"
#include "bench/render_decode_input.h"
#include "bench/render_measure.h"
#include "bench/render_peer.h"
#include "bench/render_support.h"
#include "platform/media/movie.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using benchrender::ClipName;
using benchrender::Ffmpeg;
using benchrender::kClipFrames;
using benchrender::kClips;
using benchrender::kStart;
using benchrender::KovrelProgram;
using benchrender::KovrelRun;
using benchrender::Median;
using benchrender::PrintFigure;
using benchrender::PrintResult;
using benchrender::RunKovrel;
using benchrender::RunTimed;
using benchrender::Use;
constexpr int kPairs = 5;

std::string StreamName(int i) { return "decoded" + std::to_string(i) + ".h264"; }

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Moving sources with temporal noise, so that decoding costs what camera footage costs.
bool MakeClips(const fs::path& folder) {
  const char* sources[kClips] = {"testsrc2=s=1280x720:r=25", "smptebars=s=1280x720:r=25,scroll=h=0.002",
                                 "mandelbrot=s=1280x720:r=25", "life=s=1280x720:r=25:mold=10:ratio=0.2"};
  for (int i = 0; i < kClips; ++i) {
    std::string graph = std::string(sources[i]) + ",format=yuv420p,noise=alls=6:allf=t";
    if (RunTimed(Ffmpeg({"-f", "lavfi", "-i", graph, "-t", "20", "-c:v", "libx264", "-preset", "medium",
                         "-pix_fmt", "yuv420p", (folder / ClipName(i)).string()})) < 0)
      return false;
  }
  return true;
}

// 80 s clips for the 240 s render (each 20 s clip four times, no re-encoding), and 64 short
// clips (2 s cuts of the four, copied).
bool MakeDerivedClips(const fs::path& clips, const fs::path& longClips, const fs::path& manyClips) {
  for (int i = 0; i < kClips; ++i) {
    fs::path list = longClips / ("list" + std::to_string(i) + ".txt");
    {
      std::ofstream lines(list);
      for (int copy = 0; copy < 4; ++copy) lines << "file '" << (clips / ClipName(i)).string() << "'\n";
    }
    if (RunTimed(Ffmpeg({"-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy",
                         (longClips / ClipName(i)).string()})) < 0)
      return false;
    if (RunTimed(Ffmpeg({"-i", (clips / ClipName(i)).string(), "-t", "2", "-c", "copy",
                         (manyClips / ClipName(i)).string()})) < 0)
      return false;
  }
  std::error_code failed;
  for (int i = kClips; i < 64 && !failed; ++i)
    fs::copy_file(manyClips / ClipName(i % kClips), manyClips / ClipName(i), failed);
  return !failed;
}

// --- the child side: one render through the main window -------------------------------------

double StatusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  return 0;
}

int StatusThreads() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return 0;
}

// Samples the process's thread count while it lives; the sampler itself is not counted. Every
// 20 ms: its reads of /proc are CPU time of the render's process.
class ThreadSampler {
public:
  ThreadSampler()
      : sampler_([this] {
          while (!stop_) {
            most_ = std::max(most_.load(), StatusThreads() - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~ThreadSampler() { Stop(); }
  int Stop() {
    stop_ = true;
    if (sampler_.joinable()) sampler_.join();
    return most_;
  }

private:
  std::atomic<bool> stop_{false};
  std::atomic<int> most_{0};
  std::thread sampler_;
};

// The output size and scaling the parent set (bench/render_measure.h), answered with an OPTIONS
// line so that the parent knows they were taken.
void ApplyRenderOptions(Window1& window) {
  const char* text = std::getenv(benchrender::kOptionsVariable);
  benchrender::RenderOptions options;
  int scale = 0;
  if (!text || std::sscanf(text, "%d %d %d", &options.width, &options.height, &scale) != 3) return;
  options.scale = scale != 0;
  window.wwfield().SetText(std::to_string(options.width));
  window.HField().SetText(std::to_string(options.height));
  window.CheckBox2().SetValue(options.scale);
  std::printf("OPTIONS %s\n", options.Text().c_str());
}

int RenderInThisProcess(int argc, char** argv, const fs::path& clips, int count, const fs::path& output,
                        double start) {
  SetUpProcess();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  auto window = benchrender::StandardMixWindow(clips, count, output, start);
  ApplyRenderOptions(*window);
  const double before = StatusMegabytes("VmRSS");
  ThreadSampler sampler;
  auto begin = Clock::now();
  window->Thisfunction(0);
  const double seconds = SecondsSince(begin);
  const int threads = sampler.Stop();
  window.reset();
  const double after = StatusMegabytes("VmRSS");
  const long long decoded = static_cast<long long>(platform::FramesDecoded());
  std::printf("CHILD %.4f %.1f %d %.1f %.1f %lld\n", seconds, StatusMegabytes("VmHWM"), threads, before, after,
              decoded);
  return fs::exists(output / "kovrel_output.mov") ? 0 : 1;
}

// --- the parent side ---------------------------------------------------------------------------

// Each clip's rewritten stream (bench/render_decode_input.h): the pictures Kovrel decodes.
int WriteDecodedStreams(const fs::path& clips, const fs::path& folder) {
  int first = kClipFrames;
  for (const Use& use : benchrender::KovrelSchedule()) first = std::min(first, use.first);
  int pictures = 0;
  for (int i = 0; i < kClips; ++i) {
    const int kept = benchrender::WriteDecodedStream(clips / ClipName(i), first, folder / StreamName(i));
    if (kept < 0) return -1;
    pictures += kept;
  }
  return pictures;
}

std::vector<fs::path> DecodedStreams(const fs::path& folder) {
  std::vector<fs::path> streams;
  for (int i = 0; i < kClips; ++i) streams.push_back(folder / StreamName(i));
  return streams;
}

struct Round {
  KovrelRun kovrel;
  benchrender::ChildRun best, xfade, decode, encode, read;
  int bestFrames = 0, xfadeFrames = 0;
  bool Ok() const { return kovrel.ok && best.ok && xfade.ok && decode.ok && encode.ok && read.ok; }
  double LimitFps() const { return kovrel.frames / std::max(decode.seconds + encode.seconds, 1e-9); }
  double EncodeCpuSeconds() const { return encode.cpuSeconds - read.cpuSeconds; }
  double WorkCpuSeconds() const { return decode.cpuSeconds + EncodeCpuSeconds(); }
};

// Kovrel and the best graph run next to each other, in turn first; the xfade graph and the
// codecs' own runs around them.
Round MeasureRound(const fs::path& clips, const fs::path& work, bool kovrelFirst) {
  Round round;
  auto kovrel = [&] { round.kovrel = RunKovrel(clips, kClips, work / "ours60", kStart); };
  auto best = [&] {
    round.best = benchrender::RunChild(benchrender::BestPeerCommand(clips, work / "best.mov"));
    round.bestFrames = benchrender::CountFrames(work / "best.mov");
  };
  auto xfade = [&] {
    round.xfade = benchrender::RunChild(benchrender::XfadePeerCommand(clips, work / "xfade.mov"));
    round.xfadeFrames = benchrender::CountFrames(work / "xfade.mov");
  };
  if (kovrelFirst) kovrel(), best(), xfade();
  else xfade(), best(), kovrel();
  round.decode = benchrender::RunChild(benchrender::DecodeCommand(DecodedStreams(work)));
  round.encode = benchrender::RunChild(benchrender::EncodeCommand(work / "mix.yuv", work / "limit.mov"));
  round.read = benchrender::RunChild(benchrender::EncodeCommand(work / "mix.yuv", {}));
  return round;
}

void PrintRound(const char* label, const Round& r) {
  std::printf("%-7s kovrel %4d fr %6.2f s %5.1f cpu (render %6.2f s) %6.1f MB %3d thr | best %4d fr %6.2f s "
              "%5.1f cpu | xfade %4d fr %6.2f s | decode %5.2f s %5.1f cpu | encode %5.2f s %5.1f-%3.1f cpu\n",
              label, r.kovrel.frames, r.kovrel.seconds, r.kovrel.cpuSeconds, r.kovrel.renderSeconds, r.kovrel.peakMb,
              r.kovrel.threads, r.bestFrames, r.best.seconds, r.best.cpuSeconds, r.xfadeFrames, r.xfade.seconds,
              r.decode.seconds, r.decode.cpuSeconds, r.encode.seconds, r.encode.cpuSeconds, r.read.cpuSeconds);
}

// Warm-up runs of every side, then the inputs of the codecs' own runs: the rewritten streams and
// Kovrel's output as raw frames; prints how closely the peers' outputs agree with Kovrel's.
bool PrepareReferences(const fs::path& clips, const fs::path& work, double& bestPsnr) {
  KovrelRun warm = RunKovrel(clips, kClips, work / "ours60", kStart);
  const fs::path ours = work / "ours60" / "kovrel_output.mov";
  if (!warm.ok || RunTimed(benchrender::BestPeerCommand(clips, work / "best.mov")) < 0 ||
      RunTimed(benchrender::XfadePeerCommand(clips, work / "xfade.mov")) < 0)
    return false;
  const int pictures = WriteDecodedStreams(clips, work);
  if (pictures < 0 || RunTimed(Ffmpeg({"-i", ours.string(), "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                       (work / "mix.yuv").string()})) < 0)
    return false;
  std::printf("decoding reference: %d pictures; Kovrel decoded %lld\n", pictures, warm.decoded);
  const auto [best, bestFrames] = benchrender::LowestPsnr(ours, work / "best.mov", work / "best_psnr.log");
  const auto [xfade, xfadeFrames] = benchrender::LowestPsnr(ours, work / "xfade.mov", work / "xfade_psnr.log");
  std::printf("lowest PSNR against Kovrel's %d frames: best graph %.2f dB (%d frames), xfade graph %.2f dB "
              "(%d frames)\n",
              warm.frames, best, bestFrames, xfade, xfadeFrames);
  bestPsnr = bestFrames == warm.frames ? best : -1;
  return true;
}

int Measure720p(const fs::path& work, int pairs) {
  const fs::path clips = work / "clips20", longClips = work / "clips80", manyClips = work / "clips64";
  for (const auto& folder : {clips, longClips, manyClips}) fs::create_directories(folder);
  std::printf("making clips...\n");
  std::fflush(stdout);
  if (!MakeClips(clips) || !MakeDerivedClips(clips, longClips, manyClips)) {
    std::printf("could not make the clips with the ffmpeg CLI\n");
    return 1;
  }
  benchrender::UseFourCores();
  std::printf("Kovrel: %s, %d cores, %d pairs\n", KovrelProgram().c_str(), benchrender::CoresUsed(), pairs);
  double bestPsnr = -1;
  if (!PrepareReferences(clips, work, bestPsnr)) {
    std::printf("the warm-up runs failed\n");
    return 1;
  }
  std::fflush(stdout);

  std::vector<double> fpsRatios, xfadeRatios, limitRatios, cpuOverWork, coresBusy, peaks, threads, decodedPerFrame,
      perFrame, kovrelCpu, decodeCpu, encodeCpu;
  bool ok = true, sameFrames = true;
  for (int pair = 0; pair < pairs; ++pair) {
    const Round r = MeasureRound(clips, work, pair % 2 == 0);
    PrintRound(("pair " + std::to_string(pair + 1)).c_str(), r);
    std::fflush(stdout);
    ok = ok && r.Ok();
    sameFrames = sameFrames && r.bestFrames == r.kovrel.frames && r.xfadeFrames == r.kovrel.frames;
    fpsRatios.push_back(r.kovrel.Fps() / std::max(benchrender::Fps(r.bestFrames, r.best), 1e-9));
    xfadeRatios.push_back(r.kovrel.Fps() / std::max(benchrender::Fps(r.xfadeFrames, r.xfade), 1e-9));
    limitRatios.push_back(r.kovrel.Fps() / std::max(r.LimitFps(), 1e-9));
    cpuOverWork.push_back(r.kovrel.cpuSeconds / std::max(r.WorkCpuSeconds(), 1e-9));
    coresBusy.push_back(r.kovrel.CoresBusy());
    kovrelCpu.push_back(r.kovrel.cpuSeconds);
    decodeCpu.push_back(r.decode.cpuSeconds);
    encodeCpu.push_back(r.EncodeCpuSeconds());
    peaks.push_back(r.kovrel.peakMb);
    threads.push_back(r.kovrel.threads);
    perFrame.push_back(benchrender::PerFrame(r.kovrel));
    if (r.kovrel.decoded >= 0 && r.kovrel.frames > 0)
      decodedPerFrame.push_back(double(r.kovrel.decoded) / r.kovrel.frames);
  }
  KovrelRun many = RunKovrel(manyClips, 64, work / "ours64", 0);
  KovrelRun longRun = RunKovrel(longClips, kClips, work / "ours240", 20);
  const bool manyCounted = many.decoded >= 0 && many.frames > 0;
  std::printf("64 clips: %d frames, %.2f s (render %.2f s), %.2f cores, peak %.1f MB, %d threads, RSS %.1f MB "
              "before, %.1f MB after, %lld decoded\n",
              many.frames, many.seconds, many.renderSeconds, many.CoresBusy(), many.peakMb, many.threads,
              many.rssBeforeMb, many.rssAfterMb, many.decoded);
  std::printf("240 s:    %d frames, %.2f s, peak %.1f MB, %d threads\n", longRun.frames, longRun.seconds,
              longRun.peakMb, longRun.threads);
  if (!sameFrames) std::printf("WARNING: a peer's output has another frame count than Kovrel's\n");
  std::printf("over %d pairs:\n", pairs);
  PrintFigure("fps ratio (best graph)", fpsRatios);
  PrintFigure("fps ratio (xfade graph)", xfadeRatios);
  PrintFigure("limit ratio", limitRatios);
  PrintFigure("cpu over work", cpuOverWork);
  PrintFigure("Kovrel CPU s", kovrelCpu);
  PrintFigure("decode CPU s", decodeCpu);
  PrintFigure("encode CPU s", encodeCpu);
  PrintFigure("cores busy", coresBusy);
  PrintFigure("peak MB (4 clips)", peaks);
  PrintResult("render_fps_ratio", Median(fpsRatios));
  PrintResult("render_fps_ratio_xfade", Median(xfadeRatios));
  PrintResult("render_limit_ratio", Median(limitRatios));
  PrintResult("render_cpu_over_work", Median(cpuOverWork));
  PrintResult("render_peer_min_psnr", bestPsnr, bestPsnr >= 0);
  PrintResult("render_cores_busy", Median(coresBusy));
  PrintResult("decoded_per_output_frame", Median(decodedPerFrame), !decodedPerFrame.empty());
  PrintResult("decoded_per_output_frame_64clips", manyCounted ? double(many.decoded) / many.frames : 0,
              manyCounted);
  PrintResult("render_seconds_per_frame_64_over_4", benchrender::PerFrame(many) / std::max(Median(perFrame), 1e-9));
  PrintResult("render_peak_mb_4clips", Median(peaks));
  PrintResult("render_peak_mb_64clips", many.peakMb);
  PrintResult("render_threads_4clips", Median(threads));
  PrintResult("render_threads_64clips", many.threads);
  PrintResult("render_memory_back_mb_64clips", many.rssAfterMb - many.rssBeforeMb);
  PrintResult("render_peak_mb_240s", longRun.peakMb);
  return ok && many.ok && longRun.ok ? 0 : 1;
}

}  // namespace

// bench_render [--pairs N] [--kovrel PROGRAM] [--only-720p] [--only-4k] [--only-4k-out]: PROGRAM
// is another build's bench_render whose renders stand for Kovrel's side (to compare two builds in
// the same conditions); the 720p part, the 4K part (bench/render_4k.h) and the 4K-output part
// (bench/render_4k_out.h), or only those picked (the options add up).
int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--render")
    return RenderInThisProcess(argc, argv, argv[2], std::atoi(argv[3]), argv[4], std::atof(argv[5]));
  int pairs = kPairs;
  bool run720p = false, run4k = false, run4kOut = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--pairs" && hasValue) pairs = std::max(1, std::atoi(argv[++i]));
    else if (option == "--kovrel" && hasValue) KovrelProgram() = fs::absolute(argv[++i]).string();
    else if (option == "--only-720p") run720p = true;
    else if (option == "--only-4k") run4k = true;
    else if (option == "--only-4k-out") run4kOut = true;
    else {
      std::fprintf(stderr, "usage: bench_render [--pairs N] [--kovrel PROGRAM] [--only-720p] [--only-4k] "
                           "[--only-4k-out]\n");
      return 2;
    }
  }
  if (!run720p && !run4k && !run4kOut) run720p = run4k = run4kOut = true;
  fs::path work = fs::temp_directory_path() / ("kovrel-bench-render-" + std::to_string(getpid()));
  fs::create_directories(work);
  int result = 0;
  std::error_code ignored;
  // Each part's clips and outputs go once it ends: the 4K ones take gigabytes.
  auto part = [&](bool run, const char* folder, const std::function<int(const fs::path&, int)>& measure) {
    if (!run) return;
    result |= measure(work / folder, pairs);
    fs::remove_all(work / folder, ignored);
  };
  part(run720p, "720p", Measure720p);
  part(run4k, "4k", benchrender::Measure4k);
  part(run4kOut, "4kout", benchrender::Measure4kOut);
  fs::remove_all(work, ignored);
  return result;
}
