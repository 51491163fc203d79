#pragma once
// The 4K half of bench_render. Four 12 s 3840x2160 25 fps clips of moving, noisy content (a
// keyframe every 2 s), made once per run as 10-bit HEVC and as 8-bit H.264 from the same
// pictures, in the standard mix (P1 = 1 s, Fading 25, each clip starting 5 s in: 28 steps, 697
// frames) into 1280x720 H.264 at the writer's default settings.
//
// RESULT render_4k_fps_ratio            Kovrel's frames per second / the best graph's (10-bit clips
//                                       scaled: "Scale Mov frames to output size" on; the graph seeks
//                                       each input to the keyframe before its first frame shown and
//                                       scales each cut segment to 1280x720 4:2:0)
// RESULT render_4k_peer_min_psnr        lowest per-frame PSNR (dB) of that graph's output against Kovrel's
// RESULT render_4k_decoded_ratio        frames Kovrel decodes for the 10-bit render / for the 8-bit render
// RESULT render_4k_decoded_per_needed   frames Kovrel decodes for the 10-bit scaled render / the distinct
//                                       pictures it needs (from the keyframe before each clip's first
//                                       frame shown to its end, the unreferenced ones before that frame
//                                       left out)
// RESULT render_4k_cpu_over_work        Kovrel's CPU s (10-bit scaled) / (CPU s of decoding exactly the
//                                       pictures it needs, once each + CPU s of encoding its output alone)
// RESULT render_4k_own_size_time_ratio  Kovrel's wall s with the 10-bit clips at their own size (the box
//                                       off) / with the same clips scaled, both into 1280x720; to keep it
//                                       short both start 9 s in (12 steps, 297 frames), not 5 s
// RESULT render_peak_mb_4k              the largest peak resident MB (from outside) of: every pair's
//                                       10-bit and 8-bit renders scaled into 720p, and one render of the
//                                       8-bit clips at their own size into a 3840x2160 output (a bound,
//                                       not a median)
// RESULT render_peak_mb_16ref           peak resident MB of one render of an 8192x4320 H.264 clip with 16
//                                       reference frames (50 frames, 2 s, one GOP), three copies in the
//                                       clip folder, scaled into 1280x720, each starting at 0 s: six 1 s
//                                       steps, every copy coming back for a second turn
// The 10-bit clips at their own size into a 3840x2160 output are in bench/render_4k_out.h.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/render_decode_input.h"
#include "bench/render_measure.h"
#include "bench/render_peer.h"
#include "bench/render_support.h"

namespace benchrender {

constexpr int k4kSteps = 28;
constexpr int k4kClipFrames = 300;  // 12 s at 25 fps
constexpr int k4kKeyframeInterval = 50;
constexpr double kOwnSizeStart = 9;
constexpr int k16RefClipFrames = 50;

inline const RenderOptions kScaledInto720p{1280, 720, true};
inline const RenderOptions kOwnSizeInto720p{1280, 720, false};
inline const RenderOptions kOwnSizeInto4k{3840, 2160, false};

// The 4K content is made small, moving, and scaled up with noise added at full size, so that it
// decodes like camera footage; one pass writes both codecs (or, without an H.264 path, only the
// 10-bit HEVC), 10 s of it, a keyframe every 2 s.
inline std::vector<std::string> Make4kBaseCommand(const fs::path& hevc, const fs::path& h264) {
  const std::string keyint = std::to_string(k4kKeyframeInterval);
  const std::string graph = std::string("[0:v]scale=3840:2160:flags=bicubic,format=yuv420p,noise=alls=6:allf=t,") +
                            (h264.empty() ? "" : "split[a][b];[a]") + "format=yuv420p10le[ten]";
  std::vector<std::string> args{
      "-f", "lavfi", "-t", "10", "-i", "mandelbrot=s=960x540:r=25", "-filter_complex", graph,
      "-map", "[ten]", "-c:v", "libx265", "-preset", "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p10le",
      "-x265-params", "keyint=" + keyint + ":min-keyint=" + keyint + ":open-gop=0:scenecut=0:sao=1:log-level=error",
      hevc.string()};
  if (!h264.empty())
    args.insert(args.end(), {"-map", "[b]", "-c:v", "libx264", "-preset", "veryfast", "-crf", "20", "-g", keyint,
                             "-keyint_min", keyint, "-sc_threshold", "0", "-pix_fmt", "yuv420p", h264.string()});
  return Ffmpeg(args);
}

// Encoding 4K costs minutes on a busy machine, so the four clips are cut from one 10 s movie by
// stream copy: its 2 s GOPs after the first (whose timestamps start late) in turn, clip k starting
// at GOP k + 1, `gopCount` GOPs each (six make 12 s). Every clip shows other pictures at every step.
inline bool CutFourClips(const fs::path& base, const fs::path& folder, int gopCount = 6) {
  const fs::path gops = folder / "gops";
  fs::create_directories(gops);
  if (RunTimed(Ffmpeg({"-i", base.string(), "-c", "copy", "-f", "segment", "-segment_time", "2",
                       "-reset_timestamps", "1", (gops / "gop%d.mp4").string()})) < 0)
    return false;
  for (int k = 0; k < kClips; ++k) {
    const fs::path list = gops / ("list" + std::to_string(k) + ".txt");
    {
      std::ofstream lines(list);
      for (int j = 0; j < gopCount; ++j) lines << "file '" << (gops / ("gop" + std::to_string((k + j) % 4 + 1) + ".mp4")).string() << "'\n";
    }
    const fs::path clip = folder / ClipName(k);
    if (RunTimed(Ffmpeg({"-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy", clip.string()})) < 0 ||
        CountFrames(clip) != gopCount * k4kKeyframeInterval)
      return false;
  }
  std::error_code ignored;
  fs::remove_all(gops, ignored);
  return true;
}

// 50 frames (2 s, one GOP) of 8192x4320 with 16 reference frames, copied three times into
// `folder`: with 1 s steps each copy plays two turns, the second going on in the same GOP.
inline bool MakeSixteenRefClips(const fs::path& folder) {
  const fs::path first = folder / ClipName(0);
  const std::string frames = std::to_string(k16RefClipFrames);
  if (RunTimed(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=1024x540:r=25", "-frames:v", frames, "-vf",
                       "scale=8192:4320:flags=bicubic,format=yuv420p,noise=alls=6:allf=t", "-c:v", "libx264",
                       "-preset", "ultrafast", "-refs", "16", "-g", frames, "-pix_fmt", "yuv420p", first.string()})) < 0)
    return false;
  std::error_code failed;
  for (int i = 1; i < 3 && !failed; ++i) fs::copy_file(first, folder / ClipName(i), failed);
  return !failed;
}

inline bool Make4kClips(const fs::path& hevcFolder, const fs::path& h264Folder, const fs::path& sixteenRefFolder) {
  const fs::path hevcBase = hevcFolder / "base.mp4", h264Base = h264Folder / "base.mp4";
  if (RunTimed(Make4kBaseCommand(hevcBase, h264Base)) < 0 || !CutFourClips(hevcBase, hevcFolder) ||
      !CutFourClips(h264Base, h264Folder))
    return false;
  fs::remove(hevcBase);
  fs::remove(h264Base);
  return MakeSixteenRefClips(sixteenRefFolder);
}

// The first frame a mix of `steps` steps over clips of `clipFrames` frames shows, and the
// keyframe a reader seeks to for it.
inline int FirstShown4k(int steps = k4kSteps, int clipFrames = k4kClipFrames) {
  int first = clipFrames;
  for (const Use& use : KovrelSchedule(steps, clipFrames)) first = std::min(first, use.first);
  return first;
}

inline int FirstKeyframe4k(int steps = k4kSteps, int clipFrames = k4kClipFrames) {
  return FirstShown4k(steps, clipFrames) / k4kKeyframeInterval * k4kKeyframeInterval;
}

inline PeerMix Scaled4kMix() {
  return PeerMix{k4kSteps, k4kClipFrames, FirstKeyframe4k(), "scale=1280:720,format=yuv420p"};
}

inline fs::path HevcStream(const fs::path& work, int i) { return work / ("decoded4k" + std::to_string(i) + ".hevc"); }

inline std::vector<fs::path> HevcStreams(const fs::path& work) {
  std::vector<fs::path> streams;
  for (int i = 0; i < kClips; ++i) streams.push_back(HevcStream(work, i));
  return streams;
}

// Each 10-bit clip rewritten as the pictures Kovrel needs (bench/render_decode_input.h): from
// the keyframe before the first frame shown to the end, once; gives how many, or -1.
inline int WriteHevcStreams(const fs::path& clips, const fs::path& work, int steps = k4kSteps,
                            int clipFrames = k4kClipFrames) {
  int pictures = 0;
  for (int i = 0; i < kClips; ++i) {
    const int kept = WriteDecodedStream(clips / ClipName(i), FirstShown4k(steps, clipFrames), HevcStream(work, i),
                                        Codec::Hevc, FirstKeyframe4k(steps, clipFrames));
    if (kept < 0) return -1;
    pictures += kept;
  }
  return pictures;
}

struct Round4k {
  KovrelRun scaled10, scaled8, ownSize, ownSizeScaled;
  ChildRun best, decode, encode, read;
  int bestFrames = 0;
  bool Ok() const {
    return scaled10.ok && scaled8.ok && ownSize.ok && ownSizeScaled.ok && best.ok && decode.ok && encode.ok &&
           read.ok;
  }
  double WorkCpuSeconds() const { return decode.cpuSeconds + encode.cpuSeconds - read.cpuSeconds; }
};

struct Folders4k {
  fs::path work, hevc, h264, sixteenRef;
  fs::path Output(const char* name) const { return work / name; }
};

// Kovrel and the best graph next to each other, in turn first; then the codecs' own runs, the
// 8-bit render, and the own-size render next to its scaled twin, in turn first.
inline Round4k MeasureRound4k(const Folders4k& f, bool kovrelFirst) {
  Round4k r;
  auto kovrel = [&] { r.scaled10 = RunKovrel(f.hevc, kClips, f.Output("o10"), kStart, kScaledInto720p); };
  auto best = [&] {
    r.best = RunChild(BestPeerCommand(f.hevc, f.Output("best4k.mov"), Scaled4kMix()));
    r.bestFrames = CountFrames(f.Output("best4k.mov"));
  };
  if (kovrelFirst) kovrel(), best();
  else best(), kovrel();
  r.decode = RunChild(DecodeCommand(HevcStreams(f.work)));
  r.encode = RunChild(EncodeCommand(f.Output("mix4k.yuv"), f.Output("limit4k.mov")));
  r.read = RunChild(EncodeCommand(f.Output("mix4k.yuv"), {}));
  r.scaled8 = RunKovrel(f.h264, kClips, f.Output("o8"), kStart, kScaledInto720p);
  auto own = [&] { r.ownSize = RunKovrel(f.hevc, kClips, f.Output("oown"), kOwnSizeStart, kOwnSizeInto720p); };
  auto twin = [&] { r.ownSizeScaled = RunKovrel(f.hevc, kClips, f.Output("otwin"), kOwnSizeStart, kScaledInto720p); };
  if (kovrelFirst) own(), twin();
  else twin(), own();
  return r;
}

inline void PrintRound4k(const char* label, const Round4k& r) {
  std::printf("%-7s 10-bit %4d fr %6.2f s %5.1f cpu %6.1f MB %6lld dec | best %4d fr %6.2f s %5.1f cpu | "
              "decode %5.2f s %5.1f cpu | encode %5.2f s %5.1f-%3.1f cpu | 8-bit %4d fr %6.2f s %6.1f MB %6lld dec "
              "| own size %4d fr %6.2f s, scaled %4d fr %6.2f s\n",
              label, r.scaled10.frames, r.scaled10.seconds, r.scaled10.cpuSeconds, r.scaled10.peakMb,
              r.scaled10.decoded, r.bestFrames, r.best.seconds, r.best.cpuSeconds, r.decode.seconds,
              r.decode.cpuSeconds, r.encode.seconds, r.encode.cpuSeconds, r.read.cpuSeconds, r.scaled8.frames,
              r.scaled8.seconds, r.scaled8.peakMb, r.scaled8.decoded, r.ownSize.frames, r.ownSize.seconds,
              r.ownSizeScaled.frames, r.ownSizeScaled.seconds);
}

// Warm-up runs of both sides, then the inputs of the codecs' own runs (the rewritten streams,
// Kovrel's output as raw frames); prints how closely the graph's output agrees with Kovrel's and
// gives the pictures Kovrel needs (or -1).
inline int Prepare4kReferences(const Folders4k& f, double& bestPsnr) {
  const KovrelRun warm = RunKovrel(f.hevc, kClips, f.Output("o10"), kStart, kScaledInto720p);
  if (warm.optionsIgnored)
    std::printf("%s takes no output size or scaling: build it with this bench/\n", KovrelProgram().c_str());
  const fs::path ours = f.Output("o10") / "kovrel_output.mov";
  if (!warm.ok || RunTimed(BestPeerCommand(f.hevc, f.Output("best4k.mov"), Scaled4kMix())) < 0) return -1;
  const int pictures = WriteHevcStreams(f.hevc, f.work);
  if (pictures < 0 || RunTimed(Ffmpeg({"-i", ours.string(), "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                       f.Output("mix4k.yuv").string()})) < 0)
    return -1;
  std::printf("decoding reference: %d pictures; Kovrel decoded %lld\n", pictures, warm.decoded);
  const auto [best, bestFrames] = LowestPsnr(ours, f.Output("best4k.mov"), f.Output("best4k_psnr.log"));
  std::printf("lowest PSNR against Kovrel's %d frames: best graph %.2f dB (%d frames)\n", warm.frames, best,
              bestFrames);
  bestPsnr = bestFrames == warm.frames ? best : -1;
  return pictures;
}

struct Figures4k {
  std::vector<double> fpsRatios, decodedRatios, cpuOverWork, ownSizeRatios, peaks10, peaks8, decodedPerNeeded,
      kovrelCpu, decodeCpu, encodeCpu;
  void Add(const Round4k& r, int neededPictures) {
    fpsRatios.push_back(r.scaled10.Fps() / std::max(Fps(r.bestFrames, r.best), 1e-9));
    if (r.scaled10.decoded >= 0 && r.scaled8.decoded > 0)
      decodedRatios.push_back(double(r.scaled10.decoded) / r.scaled8.decoded);
    if (r.scaled10.decoded >= 0) decodedPerNeeded.push_back(double(r.scaled10.decoded) / neededPictures);
    cpuOverWork.push_back(r.scaled10.cpuSeconds / std::max(r.WorkCpuSeconds(), 1e-9));
    ownSizeRatios.push_back(r.ownSize.seconds / std::max(r.ownSizeScaled.seconds, 1e-9));
    peaks10.push_back(r.scaled10.peakMb);
    peaks8.push_back(r.scaled8.peakMb);
    kovrelCpu.push_back(r.scaled10.cpuSeconds);
    decodeCpu.push_back(r.decode.cpuSeconds);
    encodeCpu.push_back(r.encode.cpuSeconds - r.read.cpuSeconds);
  }
};

inline int Measure4k(const fs::path& work, int pairs) {
  const Folders4k f{work, work / "clips4k10", work / "clips4k8", work / "clips8k16ref"};
  for (const auto& folder : {f.hevc, f.h264, f.sixteenRef}) fs::create_directories(folder);
  std::printf("making 4K clips...\n");
  std::fflush(stdout);
  const auto making = std::chrono::steady_clock::now();
  if (!Make4kClips(f.hevc, f.h264, f.sixteenRef)) {
    std::printf("could not make the 4K clips with the ffmpeg CLI (libx265 and libx264 needed)\n");
    return 1;
  }
  std::printf("4K clips made in %.0f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - making).count());
  UseFourCores();
  std::printf("Kovrel: %s, %d cores, %d pairs (4K)\n", KovrelProgram().c_str(), CoresUsed(), pairs);
  double bestPsnr = -1;
  const int needed = Prepare4kReferences(f, bestPsnr);
  if (needed <= 0) {
    std::printf("the 4K warm-up runs failed\n");
    return 1;
  }
  std::fflush(stdout);

  Figures4k figures;
  bool ok = true, sameFrames = true;
  for (int pair = 0; pair < pairs; ++pair) {
    const Round4k r = MeasureRound4k(f, pair % 2 == 0);
    PrintRound4k(("pair " + std::to_string(pair + 1)).c_str(), r);
    std::fflush(stdout);
    ok = ok && r.Ok();
    sameFrames = sameFrames && r.bestFrames == r.scaled10.frames && r.ownSize.frames == r.ownSizeScaled.frames;
    figures.Add(r, needed);
  }
  const KovrelRun big = RunKovrel(f.h264, kClips, f.Output("o8big"), kStart, kOwnSizeInto4k);
  const KovrelRun sixteen = RunKovrel(f.sixteenRef, 3, f.Output("o16ref"), 0, kScaledInto720p);
  std::printf("8-bit 12 s clips own size into 3840x2160 (for the 4K peak): %d frames, %.2f s, peak %.1f MB, "
              "%lld decoded\n",
              big.frames, big.seconds, big.peakMb, big.decoded);
  std::printf("8192x4320 16 refs x3, two turns each: %d frames, %.2f s, peak %.1f MB, %lld decoded\n",
              sixteen.frames, sixteen.seconds, sixteen.peakMb, sixteen.decoded);
  if (!sameFrames) std::printf("WARNING: a pair of runs wrote different frame counts\n");
  std::printf("over %d pairs (4K):\n", pairs);
  PrintFigure("fps ratio (best graph)", figures.fpsRatios);
  PrintFigure("decoded 10-bit / 8-bit", figures.decodedRatios);
  PrintFigure("decoded / pictures needed", figures.decodedPerNeeded);
  PrintFigure("cpu over work", figures.cpuOverWork);
  PrintFigure("Kovrel CPU s", figures.kovrelCpu);
  PrintFigure("decode CPU s", figures.decodeCpu);
  PrintFigure("encode CPU s", figures.encodeCpu);
  PrintFigure("own size / scaled wall", figures.ownSizeRatios);
  PrintFigure("peak MB 10-bit scaled", figures.peaks10);
  PrintFigure("peak MB 8-bit scaled", figures.peaks8);
  const double peak4k = std::max({Largest(figures.peaks10), Largest(figures.peaks8), big.peakMb});
  PrintResult("render_4k_fps_ratio", Median(figures.fpsRatios));
  PrintResult("render_4k_peer_min_psnr", bestPsnr, bestPsnr >= 0);
  PrintResult("render_4k_decoded_ratio", Median(figures.decodedRatios), !figures.decodedRatios.empty());
  PrintResult("render_4k_decoded_per_needed", Median(figures.decodedPerNeeded), !figures.decodedPerNeeded.empty());
  PrintResult("render_4k_cpu_over_work", Median(figures.cpuOverWork));
  PrintResult("render_4k_own_size_time_ratio", Median(figures.ownSizeRatios));
  PrintResult("render_peak_mb_4k", peak4k, big.ok);
  PrintResult("render_peak_mb_16ref", sixteen.peakMb, sixteen.ok);
  return ok && big.ok && sixteen.ok ? 0 : 1;
}

}  // namespace benchrender
