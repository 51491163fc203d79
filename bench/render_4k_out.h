#pragma once
// The 4K-output part of bench_render. Four 20 s 3840x2160 25 fps 10-bit HEVC clips of moving,
// noisy content (a keyframe every 2 s; one 10 s encode, its GOPs copied into the four clips in
// turn, as for the 12 s clips of bench/render_4k.h), in the standard mix (P1 = 1 s, Fading 25,
// each clip starting 5 s in: 60 steps, 1497 frames) at their own size (the scaling box off) into
// a 3840x2160 H.264 output at the writer's default settings.
//
// RESULT render_4k_out_fps_ratio           Kovrel's frames per second / the best graph's at 3840x2160 (it
//                                          seeks each input to the keyframe before its first frame shown
//                                          and takes each cut segment through scale=3840:2160,format=yuv420p)
// RESULT render_4k_out_decoded_per_needed  frames Kovrel decodes / the distinct pictures the render needs
//                                          (from the keyframe before each clip's first frame shown to its
//                                          end, the unreferenced ones before that frame left out)
// RESULT render_4k_out_cpu_over_work       Kovrel's CPU s / (CPU s of decoding exactly the pictures it needs,
//                                          once each + CPU s of encoding its output frames with its settings)
// RESULT render_peak_mb_4k_out             the largest peak resident MB of Kovrel's renders over the pairs
//                                          (from outside; a bound, not a median)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/render_4k.h"
#include "bench/render_measure.h"
#include "bench/render_peer.h"
#include "bench/render_support.h"

namespace benchrender {

constexpr int k4kOutGops = kClipFrames / k4kKeyframeInterval;  // ten 2 s GOPs: 20 s clips

inline PeerMix OwnSize4kOutMix() {
  return PeerMix{kSteps, kClipFrames, FirstKeyframe4k(kSteps, kClipFrames), "scale=3840:2160,format=yuv420p", 3840,
                 2160};
}

// One 10-bit encode, cut into the four 20 s clips.
inline bool Make4kOutClips(const fs::path& folder) {
  const fs::path base = folder / "base.mp4";
  if (RunTimed(Make4kBaseCommand(base, {})) < 0 || !CutFourClips(base, folder, k4kOutGops)) return false;
  fs::remove(base);
  return true;
}

struct Round4kOut {
  KovrelRun kovrel;
  ChildRun best, decode, encode, read;
  int bestFrames = 0;
  bool Ok() const { return kovrel.ok && best.ok && decode.ok && encode.ok && read.ok; }
  double EncodeCpuSeconds() const { return encode.cpuSeconds - read.cpuSeconds; }
  double WorkCpuSeconds() const { return decode.cpuSeconds + EncodeCpuSeconds(); }
};

struct Folders4kOut {
  fs::path work, clips;
  fs::path Output(const char* name) const { return work / name; }
  fs::path Ours() const { return work / "oout" / "kovrel_output.mov"; }
};

inline KovrelRun RunKovrel4kOut(const Folders4kOut& f) {
  return RunKovrel(f.clips, kClips, f.work / "oout", kStart, kOwnSizeInto4k);
}

// Kovrel and the best graph next to each other, in turn first; then the codecs' own runs: the
// rewritten streams decoded, and Kovrel's output of the warm-up (too large to keep as raw frames)
// decoded and encoded again, less decoding it alone.
inline Round4kOut MeasureRound4kOut(const Folders4kOut& f, bool kovrelFirst) {
  Round4kOut r;
  auto kovrel = [&] { r.kovrel = RunKovrel4kOut(f); };
  auto best = [&] {
    r.best = RunChild(BestPeerCommand(f.clips, f.Output("bestout.mov"), OwnSize4kOutMix()));
    r.bestFrames = CountFrames(f.Output("bestout.mov"));
  };
  if (kovrelFirst) kovrel(), best();
  else best(), kovrel();
  r.decode = RunChild(DecodeCommand(HevcStreams(f.work)));
  r.encode = RunChild(ReencodeCommand(f.Output("warm.mov"), f.Output("limitout.mov"), 3840, 2160));
  r.read = RunChild(ReencodeCommand(f.Output("warm.mov"), {}, 3840, 2160));
  return r;
}

inline void PrintRound4kOut(const char* label, const Round4kOut& r) {
  std::printf("%-7s kovrel %4d fr %6.2f s %6.1f cpu %7.1f MB %6lld dec | best %4d fr %6.2f s %6.1f cpu | "
              "decode %6.2f s %6.1f cpu | encode %6.2f s %6.1f-%5.1f cpu\n",
              label, r.kovrel.frames, r.kovrel.seconds, r.kovrel.cpuSeconds, r.kovrel.peakMb, r.kovrel.decoded,
              r.bestFrames, r.best.seconds, r.best.cpuSeconds, r.decode.seconds, r.decode.cpuSeconds,
              r.encode.seconds, r.encode.cpuSeconds, r.read.cpuSeconds);
}

// Warm-up runs of both sides, then the inputs of the codecs' own runs (the rewritten streams,
// Kovrel's output kept); prints how closely the graph's output agrees with Kovrel's and gives the
// pictures Kovrel needs (or -1).
inline int Prepare4kOutReferences(const Folders4kOut& f) {
  const KovrelRun warm = RunKovrel4kOut(f);
  if (warm.optionsIgnored)
    std::printf("%s takes no output size or scaling: build it with this bench/\n", KovrelProgram().c_str());
  std::error_code failed;
  if (!warm.ok || RunTimed(BestPeerCommand(f.clips, f.Output("bestout.mov"), OwnSize4kOutMix())) < 0) return -1;
  fs::rename(f.Ours(), f.Output("warm.mov"), failed);
  const int pictures = WriteHevcStreams(f.clips, f.work, kSteps, kClipFrames);
  if (failed || pictures < 0) return -1;
  std::printf("decoding reference: %d pictures; Kovrel decoded %lld for %d frames\n", pictures, warm.decoded,
              warm.frames);
  const auto [best, bestFrames] = LowestPsnr(f.Output("warm.mov"), f.Output("bestout.mov"), f.Output("psnr.log"));
  std::printf("lowest PSNR against Kovrel's %d frames: best graph %.2f dB (%d frames)\n", warm.frames, best,
              bestFrames);
  fs::remove(f.Output("psnr.log"), failed);
  return pictures;
}

struct Figures4kOut {
  std::vector<double> fpsRatios, decodedPerNeeded, cpuOverWork, peaks, kovrelCpu, decodeCpu, encodeCpu;
  void Add(const Round4kOut& r, int neededPictures) {
    fpsRatios.push_back(r.kovrel.Fps() / std::max(Fps(r.bestFrames, r.best), 1e-9));
    if (r.kovrel.decoded >= 0) decodedPerNeeded.push_back(double(r.kovrel.decoded) / neededPictures);
    cpuOverWork.push_back(r.kovrel.cpuSeconds / std::max(r.WorkCpuSeconds(), 1e-9));
    peaks.push_back(r.kovrel.peakMb);
    kovrelCpu.push_back(r.kovrel.cpuSeconds);
    decodeCpu.push_back(r.decode.cpuSeconds);
    encodeCpu.push_back(r.EncodeCpuSeconds());
  }
};

inline int Measure4kOut(const fs::path& work, int pairs) {
  const Folders4kOut f{work, work / "clips4k10x20"};
  fs::create_directories(f.clips);
  std::printf("making 20 s 4K clips...\n");
  std::fflush(stdout);
  const auto making = std::chrono::steady_clock::now();
  if (!Make4kOutClips(f.clips)) {
    std::printf("could not make the 20 s 4K clips with the ffmpeg CLI (libx265 needed)\n");
    return 1;
  }
  std::printf("20 s 4K clips made in %.0f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - making).count());
  UseFourCores();
  std::printf("Kovrel: %s, %d cores, %d pairs (own size into 3840x2160)\n", KovrelProgram().c_str(), CoresUsed(),
              pairs);
  const int needed = Prepare4kOutReferences(f);
  if (needed <= 0) {
    std::printf("the 4K-output warm-up runs failed\n");
    return 1;
  }
  std::fflush(stdout);

  Figures4kOut figures;
  bool ok = true, sameFrames = true;
  for (int pair = 0; pair < pairs; ++pair) {
    const Round4kOut r = MeasureRound4kOut(f, pair % 2 == 0);
    PrintRound4kOut(("pair " + std::to_string(pair + 1)).c_str(), r);
    std::fflush(stdout);
    ok = ok && r.Ok();
    sameFrames = sameFrames && r.bestFrames == r.kovrel.frames;
    figures.Add(r, needed);
  }
  if (!sameFrames) std::printf("WARNING: the best graph wrote another frame count than Kovrel\n");
  std::printf("over %d pairs (own size into 3840x2160):\n", pairs);
  PrintFigure("fps ratio (best graph)", figures.fpsRatios);
  PrintFigure("decoded / pictures needed", figures.decodedPerNeeded);
  PrintFigure("cpu over work", figures.cpuOverWork);
  PrintFigure("Kovrel CPU s", figures.kovrelCpu);
  PrintFigure("decode CPU s", figures.decodeCpu);
  PrintFigure("encode CPU s", figures.encodeCpu);
  PrintFigure("peak MB", figures.peaks);
  PrintResult("render_4k_out_fps_ratio", Median(figures.fpsRatios));
  PrintResult("render_4k_out_decoded_per_needed", Median(figures.decodedPerNeeded),
              !figures.decodedPerNeeded.empty());
  PrintResult("render_4k_out_cpu_over_work", Median(figures.cpuOverWork));
  PrintResult("render_peak_mb_4k_out", Largest(figures.peaks));
  return ok ? 0 : 1;
}

}  // namespace benchrender
