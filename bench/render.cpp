// The standard mix: four 20 s 1280x720 25 fps H.264 clips of moving, noisy content, P1 = 1 s,
// Fading 25, each clip starting 5 s in (60 s of output), H.264 at the writer's default settings.
// Kovrel's real render path (the main window, scripted dialogs) against one ffmpeg command doing
// the same work (split, trim to the very source frames Kovrel shows, fades, the same encoder
// settings), and against the decode + encode limit of those frames. Both sides run as child
// processes timed whole from outside (start-up, opening and teardown included); Kovrel's child
// also reports its render time, peak memory, most threads and frames decoded. Its CPU time gives
// the cores it kept busy. Then a 64-clip render and a 240 s render show whether memory, threads
// and decoding work grow with the clip count or the output length.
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
#include <vector>

#include "app/startup.h"
#include "app/window1.h"
#include "bench/render_support.h"
#include "platform/media/movie.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using benchrender::ClipName;
using benchrender::kClips;
constexpr int kSteps = 60;
constexpr double kFading = 0.25;  // Fading 25 of a 1 s step
constexpr double kStart = 5;
constexpr int kPairs = 5;
// The encoder settings of Kovrel's default (H.264, quality 75).
const std::vector<std::string> kEncoder{"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                        "-bf", "0", "-pix_fmt", "yuv420p"};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs argv, waits, and gives its wall time in seconds (negative when it failed).
double RunTimed(const std::vector<std::string>& argv) {
  const benchrender::ChildRun run = benchrender::RunChild(argv);
  return run.ok ? run.seconds : -1;
}

std::vector<std::string> Ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-y", "-nostdin", "-loglevel", "error"});
  return args;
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

// Samples the process's thread count while it lives; the sampler itself is not counted.
class ThreadSampler {
public:
  ThreadSampler()
      : sampler_([this] {
          while (!stop_) {
            most_ = std::max(most_.load(), StatusThreads() - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

int RenderInThisProcess(int argc, char** argv, const fs::path& clips, int count, const fs::path& output,
                        double start) {
  SetUpProcess();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  auto window = benchrender::StandardMixWindow(clips, count, output, start);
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

struct KovrelRun {
  bool ok = false;
  double seconds = 0;  // the whole child process, from outside, as the peer is timed
  double cpuSeconds = 0, renderSeconds = 0, peakMb = 0, rssBeforeMb = 0, rssAfterMb = 0;
  int threads = 0, frames = 0;
  long long decoded = -1;
  double Fps() const { return seconds > 0 ? frames / seconds : 0; }
  double CoresBusy() const { return seconds > 0 ? cpuSeconds / seconds : 0; }
};

// The program whose --render mode is Kovrel's side: this one, or another build's bench_render.
std::string& KovrelProgram() {
  static std::string program = fs::canonical("/proc/self/exe").string();
  return program;
}

KovrelRun RunKovrel(const fs::path& clips, int count, const fs::path& output, double start) {
  KovrelRun run;
  fs::remove_all(output);
  fs::create_directories(output);
  const benchrender::ChildRun child = benchrender::RunChild(
      {KovrelProgram(), "--render", clips.string(), std::to_string(count), output.string(), std::to_string(start)},
      true);
  std::istringstream lines(child.output);
  double childPeak = 0;
  for (std::string line; std::getline(lines, line);) {
    if (std::sscanf(line.c_str(), "CHILD %lf %lf %d %lf %lf %lld", &run.renderSeconds, &childPeak, &run.threads,
                    &run.rssBeforeMb, &run.rssAfterMb, &run.decoded) == 6)
      run.ok = true;
  }
  run.ok = child.ok && run.ok;
  run.seconds = child.seconds;
  run.cpuSeconds = child.cpuSeconds;
  run.peakMb = child.peakMegabytes;
  run.frames = benchrender::CountFrames(output / "kovrel_output.mov");
  return run;
}

// The source frames each step of Kovrel's render shows, by frame number in its clip: the step's
// frames follow its in-point (the frame at the in-point itself is the one before the step), a use
// near the clip's end starts early enough to leave room for the step and the next fade, and the
// first frames of the next step fade from the frames after the step. A fade frame whose outgoing
// frame lies past the clip's end is left out of the output (its incoming frame is passed over).
struct Use {
  int clip = 0;
  int first = 0;   // first frame shown
  int frames = 0;  // frames of the clip in the segment, the tail that fades out included
  int fadeIn = 0;  // frames mixed with the outgoing segment's tail
  int skipped = 0;  // incoming frames passed over after the fade-in
};

constexpr int kClipFrames = 500;  // 20 s at 25 fps
constexpr int kStepFrames = 25;
constexpr int kFadeFrames = 6;  // a fade of 25 % of a 25-frame step: weight 4k/25 stays below 1 for k <= 6

std::vector<Use> KovrelSchedule() {
  std::vector<Use> uses;
  int tail = 0;
  for (int s = 0; s < kSteps; ++s) {
    Use use;
    use.clip = s % kClips;
    const int inPoint = std::min(int(kStart * 25) + (s / kClips) * kStepFrames, kClipFrames - kStepFrames - kFadeFrames);
    use.first = inPoint + 1;
    use.fadeIn = s == 0 ? 0 : tail;
    use.skipped = s == 0 ? 0 : kFadeFrames - tail;
    const int wanted = kStepFrames + (s + 1 < kSteps ? kFadeFrames : 0);
    use.frames = std::min(use.first + wanted, kClipFrames) - use.first;
    tail = std::max(0, use.frames - kStepFrames);
    uses.push_back(use);
  }
  return uses;
}

// The same source frames as Kovrel's render, chained with a fade over each step's first frames.
std::vector<std::string> PeerCommand(const fs::path& clips, const fs::path& output) {
  std::vector<std::string> argv;
  for (int i = 0; i < kClips; ++i) argv.insert(argv.end(), {"-i", (clips / ClipName(i)).string()});
  const std::vector<Use> uses = KovrelSchedule();
  std::ostringstream graph;
  graph.precision(10);
  for (int i = 0; i < kClips; ++i) {
    const int count = int(std::count_if(uses.begin(), uses.end(), [i](const Use& u) { return u.clip == i; }));
    graph << "[" << i << ":v]split=" << count;
    for (int u = 0; u < count; ++u) graph << "[c" << i << "_" << u << "]";
    graph << ";";
  }
  const char* frameTimes = "setpts=N/(25*TB)";
  for (int s = 0; s < kSteps; ++s) {
    const Use& use = uses[std::size_t(s)];
    graph << "[c" << use.clip << "_" << s / kClips << "]trim=start_frame=" << use.first
          << ":end_frame=" << use.first + use.frames << "," << frameTimes;
    if (use.skipped > 0)
      graph << ",select='not(between(n," << use.fadeIn << "," << use.fadeIn + use.skipped - 1 << "))',"
            << frameTimes;
    graph << "[s" << s << "];";
  }
  std::string last = "s0";
  int length = uses[0].frames;  // frames of the chain so far
  for (int s = 1; s < kSteps; ++s) {
    const Use& use = uses[std::size_t(s)];
    const int offset = length - use.fadeIn;
    std::string next = "x" + std::to_string(s);
    graph << "[" << last << "][s" << s << "]xfade=transition=fade:duration=" << use.fadeIn / 25.0
          << ":offset=" << offset / 25.0 << "[" << next << "]" << (s + 1 < kSteps ? ";" : "");
    length = offset + use.frames - use.skipped;
    last = next;
  }
  argv.insert(argv.end(), {"-filter_complex", graph.str(), "-map", "[" + last + "]"});
  argv.insert(argv.end(), kEncoder.begin(), kEncoder.end());
  argv.push_back(output.string());
  return Ffmpeg(argv);
}

// The source frames the mix shows: every clip from its first in-point to the end of its last
// use (seeking decodes from the keyframe before, as any reader must).
std::vector<std::string> DecodeCommand(const fs::path& clips) {
  std::vector<std::string> argv;
  const double length = kSteps / kClips + kFading;
  for (int i = 0; i < kClips; ++i)
    argv.insert(argv.end(), {"-ss", std::to_string(kStart), "-t", std::to_string(length), "-i",
                             (clips / ClipName(i)).string()});
  for (int i = 0; i < kClips; ++i)
    argv.insert(argv.end(), {"-map", std::to_string(i) + ":v", "-f", "null", "-"});
  return Ffmpeg(argv);
}

// 1,500 raw frames of the mix (its first 125 looped) through the same encoder settings.
std::vector<std::string> EncodeCommand(const fs::path& raw, const fs::path& output, int frames) {
  std::vector<std::string> argv{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "1280x720", "-r", "25",
                                "-stream_loop", "-1", "-i", raw.string(), "-frames:v", std::to_string(frames)};
  argv.insert(argv.end(), kEncoder.begin(), kEncoder.end());
  argv.push_back(output.string());
  return Ffmpeg(argv);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Spread(const std::vector<double>& values) {
  if (values.empty()) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.3f..%.3f", *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
  return text;
}

// Four cores, as a render would have on a typical machine, the same for every run.
void UseFourCores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) <= 4) return;
  cpu_set_t four;
  CPU_ZERO(&four);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 4; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &four), ++taken;
  sched_setaffinity(0, sizeof four, &four);
}

int CoresUsed() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  return std::max(1, CPU_COUNT(&allowed));
}

struct Round {
  KovrelRun kovrel;
  double peerSeconds = -1, decodeSeconds = -1, encodeSeconds = -1;
  int peerFrames = 0;
};

Round MeasureRound(const fs::path& clips, const fs::path& work, const fs::path& raw, bool peerFirst) {
  Round round;
  auto kovrel = [&] { round.kovrel = RunKovrel(clips, kClips, work / "ours60", kStart); };
  auto peer = [&] {
    round.peerSeconds = RunTimed(PeerCommand(clips, work / "peer.mov"));
    round.peerFrames = benchrender::CountFrames(work / "peer.mov");
  };
  if (peerFirst) peer(), kovrel();
  else kovrel(), peer();
  round.decodeSeconds = RunTimed(DecodeCommand(clips));
  round.encodeSeconds = RunTimed(EncodeCommand(raw, work / "limit.mov", std::max(round.kovrel.frames, 1)));
  return round;
}

void PrintRound(const char* label, const Round& r) {
  const double limitFps = r.kovrel.frames / std::max(r.decodeSeconds + r.encodeSeconds, 1e-9);
  std::printf("%-8s kovrel %5d fr %6.2f s (render %6.2f s) %5.2f cores %6.1f MB %3d thr | peer %5d fr %6.2f s | "
              "limit %5.2f+%5.2f s %6.1f fps\n",
              label, r.kovrel.frames, r.kovrel.seconds, r.kovrel.renderSeconds, r.kovrel.CoresBusy(),
              r.kovrel.peakMb, r.kovrel.threads, r.peerFrames, r.peerSeconds, r.decodeSeconds, r.encodeSeconds,
              limitFps);
}

void PrintResult(const char* name, double value, bool known = true) {
  if (known) std::printf("RESULT %s %.3f\n", name, value);
  else std::printf("RESULT %s n/a\n", name);
}

void PrintFigure(const char* name, const std::vector<double>& values) {
  std::printf("  %-28s median %8.3f  spread %s\n", name, Median(values), Spread(values).c_str());
}

double PerFrame(const KovrelRun& run) { return run.frames > 0 ? run.seconds / run.frames : 0; }

int Measure(const fs::path& work, int pairs) {
  const fs::path clips = work / "clips20", longClips = work / "clips80", manyClips = work / "clips64";
  for (const auto& folder : {clips, longClips, manyClips}) fs::create_directories(folder);
  std::printf("making clips...\n");
  std::fflush(stdout);
  if (!MakeClips(clips) || !MakeDerivedClips(clips, longClips, manyClips)) {
    std::printf("could not make the clips with the ffmpeg CLI\n");
    return 1;
  }
  UseFourCores();
  const int cores = CoresUsed();
  std::printf("Kovrel: %s, %d cores, %d pairs\n", KovrelProgram().c_str(), cores, pairs);
  // Warm-up: fills the caches, and makes the peer's output whose first 5 s feed the encoder run.
  RunKovrel(clips, kClips, work / "ours60", kStart);
  if (RunTimed(PeerCommand(clips, work / "peer.mov")) < 0) return 1;
  const fs::path raw = work / "mix.yuv";
  if (RunTimed(Ffmpeg({"-i", (work / "peer.mov").string(), "-frames:v", "125", "-f", "rawvideo", "-pix_fmt",
                       "yuv420p", raw.string()})) < 0)
    return 1;

  std::vector<double> fpsRatios, limitRatios, boundRatios, coresBusy, peaks, threads, decodedPerFrame, perFrame;
  bool ok = true, sameFrames = true;
  for (int pair = 0; pair < pairs; ++pair) {
    Round round = MeasureRound(clips, work, raw, pair % 2 == 1);
    PrintRound(("pair " + std::to_string(pair + 1)).c_str(), round);
    std::fflush(stdout);
    ok = ok && round.kovrel.ok && round.peerSeconds > 0 && round.decodeSeconds > 0 && round.encodeSeconds > 0;
    sameFrames = sameFrames && round.peerFrames == round.kovrel.frames;
    const double peerFps = round.peerFrames / std::max(round.peerSeconds, 1e-9);
    const double limitFps = round.kovrel.frames / std::max(round.decodeSeconds + round.encodeSeconds, 1e-9);
    fpsRatios.push_back(round.kovrel.Fps() / std::max(peerFps, 1e-9));
    limitRatios.push_back(round.kovrel.Fps() / std::max(limitFps, 1e-9));
    // The wall time the render's CPU time would take with every core busy, over the wall time it took.
    boundRatios.push_back(round.kovrel.CoresBusy() / cores);
    coresBusy.push_back(round.kovrel.CoresBusy());
    peaks.push_back(round.kovrel.peakMb);
    threads.push_back(round.kovrel.threads);
    perFrame.push_back(PerFrame(round.kovrel));
    if (round.kovrel.decoded >= 0 && round.kovrel.frames > 0)
      decodedPerFrame.push_back(double(round.kovrel.decoded) / round.kovrel.frames);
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
  if (!sameFrames) std::printf("WARNING: the peer's output has another frame count than Kovrel's\n");
  std::printf("over %d pairs:\n", pairs);
  PrintFigure("fps ratio", fpsRatios);
  PrintFigure("limit ratio", limitRatios);
  PrintFigure("cpu bound ratio", boundRatios);
  PrintFigure("cores busy", coresBusy);
  PrintFigure("peak MB (4 clips)", peaks);
  PrintResult("render_fps_ratio", Median(fpsRatios));
  PrintResult("render_limit_ratio", Median(limitRatios));
  PrintResult("render_cpu_bound_ratio", Median(boundRatios));
  PrintResult("render_cores_busy", Median(coresBusy));
  PrintResult("decoded_per_output_frame", Median(decodedPerFrame), !decodedPerFrame.empty());
  PrintResult("decoded_per_output_frame_64clips", manyCounted ? double(many.decoded) / many.frames : 0,
              manyCounted);
  PrintResult("render_seconds_per_frame_64_over_4", PerFrame(many) / std::max(Median(perFrame), 1e-9));
  PrintResult("render_peak_mb_4clips", Median(peaks));
  PrintResult("render_peak_mb_64clips", many.peakMb);
  PrintResult("render_threads_4clips", Median(threads));
  PrintResult("render_threads_64clips", many.threads);
  PrintResult("render_memory_back_mb_64clips", many.rssAfterMb - many.rssBeforeMb);
  PrintResult("render_peak_mb_240s", longRun.peakMb);
  return ok && many.ok && longRun.ok ? 0 : 1;
}

}  // namespace

// bench_render [--pairs N] [--kovrel PROGRAM]: PROGRAM is another build's bench_render whose
// renders stand for Kovrel's side (to compare two builds in the same conditions).
int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--render")
    return RenderInThisProcess(argc, argv, argv[2], std::atoi(argv[3]), argv[4], std::atof(argv[5]));
  int pairs = kPairs;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--pairs") pairs = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--kovrel") KovrelProgram() = fs::absolute(argv[i + 1]).string();
  }
  fs::path work = fs::temp_directory_path() / ("kovrel-bench-render-" + std::to_string(getpid()));
  fs::create_directories(work);
  const int result = Measure(work, pairs);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return result;
}
