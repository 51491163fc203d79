#pragma once
// The standard mix as one ffmpeg command: which source frames Kovrel's render shows, Kovrel's
// encoder settings, and the two graphs a skilled user would write for it.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/render_support.h"
#include "platform/media/movie_writer_codecs.h"

namespace benchrender {

constexpr int kSteps = 60;
constexpr double kStart = 5;
constexpr int kClipFrames = 500;  // 20 s at 25 fps
constexpr int kStepFrames = 25;
constexpr int kFadeFrames = 6;  // a fade of 25 % of a 25-frame step: weight 4k/25 stays below 1 for k <= 6

// Kovrel's H.264 writer at its default quality 75 for an output of that size: the codec settings
// of the writer's encoder context, thread count and x264 parameters included.
inline std::vector<std::string> EncoderArgs(int width, int height) {
  return {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-bf", "0", "-threads",
          std::to_string(platform::writer::H264FrameThreads(width, height)),
          "-x264-params", "rc-lookahead=5:sync-lookahead=0", "-pix_fmt", "yuv420p"};
}

inline std::vector<std::string> Ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-y", "-nostdin", "-loglevel", "error"});
  return args;
}

// The source frames each step of Kovrel's render shows, by frame number in its clip: the step's
// frames follow its in-point (the frame at the in-point itself is the one before the step), a use
// near the clip's end starts early enough to leave room for the step and the next fade, and the
// first frames of the next step fade from the frames after the step. A fade frame whose outgoing
// frame lies past the clip's end is left out of the output (its incoming frame is passed over).
struct Use {
  int clip = 0;
  int first = 0;    // first frame shown
  int frames = 0;   // frames of the clip in the segment, the tail that fades out included
  int fadeIn = 0;   // frames mixed with the outgoing segment's tail
  int skipped = 0;  // incoming frames passed over after the fade-in
  int Plain() const { return kStepFrames - fadeIn - skipped; }
  int Tail() const { return std::max(0, frames - kStepFrames); }
};

// `steps` steps over clips of `clipFrames` frames: the standard mix has 60 over 20 s clips; over
// 12 s clips every clip is used up after 7 steps, 28 in all.
inline std::vector<Use> KovrelSchedule(int steps = kSteps, int clipFrames = kClipFrames) {
  std::vector<Use> uses;
  int tail = 0;
  for (int s = 0; s < steps; ++s) {
    Use use;
    use.clip = s % kClips;
    const int inPoint =
        std::min(int(kStart * 25) + (s / kClips) * kStepFrames, clipFrames - kStepFrames - kFadeFrames);
    use.first = inPoint + 1;
    use.fadeIn = s == 0 ? 0 : tail;
    use.skipped = s == 0 ? 0 : kFadeFrames - tail;
    const int wanted = kStepFrames + (s + 1 < steps ? kFadeFrames : 0);
    use.frames = std::min(use.first + wanted, clipFrames) - use.first;
    tail = use.Tail();
    uses.push_back(use);
  }
  return uses;
}

// Kovrel's weight of the incoming frame in fade frame k (1-based) is the grey of its crossfade
// mask, 4k/25 of 255 rounded (the mix takes grey + grey / 128 in 256ths, the same to within a step
// of rounding). A fade of the alpha plane over 0.25 s, the frames timed k/25 s, gives exactly
// those greys: 41, 82, 122, 163, 204, 245.
inline const char* kFadeAlpha = "setpts=(N+1)/(25*TB),format=yuva420p,fade=t=in:st=0:d=0.25:alpha=1";

inline const char* kFrameTimes = "setpts=N/(25*TB)";

// How the graph reads its inputs and cuts its segments: the 720p mix reads each clip from its
// start at the output size; a mix of larger clips seeks each input to the keyframe before the
// first frame shown and scales each segment as it is cut, so no frame is scaled that is not shown.
struct PeerMix {
  int steps = kSteps;
  int clipFrames = kClipFrames;
  int seekFrame = 0;          // a keyframe: the frames before it are not read
  std::string segmentFilter;  // after each cut, as "scale=1280:720,format=yuv420p"
  int width = 1280;           // the output's size, as the cuts give it
  int height = 720;
};

// The inputs, each split into `branches[i]` streams (they share the decoded frames).
inline void SplitInputs(const std::filesystem::path& clips, const std::vector<int>& branches,
                        std::vector<std::string>& argv, std::ostringstream& graph, int seekFrame = 0) {
  for (int i = 0; i < kClips; ++i) {
    if (seekFrame > 0) {
      std::ostringstream seconds;
      seconds << seekFrame / 25.0;
      argv.insert(argv.end(), {"-ss", seconds.str()});
    }
    argv.insert(argv.end(), {"-i", (clips / ClipName(i)).string()});
    graph << "[" << i << ":v]split=" << branches[std::size_t(i)];
    for (int b = 0; b < branches[std::size_t(i)]; ++b) graph << "[c" << i << "_" << b << "]";
    graph << ";";
  }
}

inline std::vector<std::string> WithEncoder(std::vector<std::string> argv, const std::string& graph,
                                            const std::string& last, const std::filesystem::path& output,
                                            const PeerMix& mix) {
  argv.insert(argv.end(), {"-filter_complex", graph, "-map", "[" + last + "]"});
  const auto encoder = EncoderArgs(mix.width, mix.height);
  argv.insert(argv.end(), encoder.begin(), encoder.end());
  argv.push_back(output.string());
  return Ffmpeg(argv);
}

// The fastest one-command graph: every step's plain frames are trimmed from its clip and
// concatenated as they are; only the fade frames are mixed, by an overlay whose alpha plane
// fades through Kovrel's weights; everything stays 4:2:0. No input of a mix is ready before
// the mix is due, so the decoders do not run ahead and fill the queues.
inline std::vector<std::string> BestPeerCommand(const std::filesystem::path& clips,
                                                const std::filesystem::path& output, const PeerMix& mix = {}) {
  const std::vector<Use> uses = KovrelSchedule(mix.steps, mix.clipFrames);
  std::vector<int> branches(kClips, 0);
  for (const Use& use : uses) branches[std::size_t(use.clip)] += (use.fadeIn > 0) + (use.Plain() > 0) + (use.Tail() > 0);
  std::vector<std::string> argv;
  std::ostringstream graph;
  SplitInputs(clips, branches, argv, graph, mix.seekFrame);
  std::vector<int> taken(kClips, 0);
  const std::string after = mix.segmentFilter.empty() ? "" : "," + mix.segmentFilter;
  auto trim = [&](const Use& use, int from, int count, const std::string& name) {
    const int c = use.clip;
    const int start = use.first + from - mix.seekFrame;
    graph << "[c" << c << "_" << taken[std::size_t(c)]++ << "]trim=start_frame=" << start
          << ":end_frame=" << start + count << "," << kFrameTimes << after << "[" << name << "];";
  };
  std::string segments;
  int segmentCount = 0;
  for (int s = 0; s < mix.steps; ++s) {
    const Use& use = uses[std::size_t(s)];
    const std::string id = std::to_string(s);
    if (use.fadeIn > 0) {
      trim(use, 0, use.fadeIn, "in" + id);
      // The fade frames were decoded as the clip's previous tail: held back until the mix asks.
      graph << "[in" << id << "]fifo," << kFadeAlpha << "," << kFrameTimes << "[a" << id << "];";
      graph << "[t" << s - 1 << "][a" << id << "]overlay=format=yuv420:eof_action=pass:repeatlast=0[x" << id << "];";
      segments += "[x" + id + "]";
      ++segmentCount;
    }
    if (use.Plain() > 0) {
      trim(use, use.fadeIn + use.skipped, use.Plain(), "p" + id);
      segments += "[p" + id + "]";
      ++segmentCount;
    }
    if (use.Tail() > 0) trim(use, kStepFrames, use.Tail(), "t" + id);
  }
  graph << segments << "concat=n=" << segmentCount << ":v=1:a=0," << kFrameTimes << "[mix]";
  return WithEncoder(argv, graph.str(), "mix", output, mix);
}

// The same source frames chained with xfade over each step's first frames (xfade takes no 4:2:0
// here, so every frame goes through 4:4:4 and back).
inline std::vector<std::string> XfadePeerCommand(const std::filesystem::path& clips,
                                                 const std::filesystem::path& output) {
  const std::vector<Use> uses = KovrelSchedule();
  std::vector<int> branches(kClips, 0);
  for (const Use& use : uses) ++branches[std::size_t(use.clip)];
  std::vector<std::string> argv;
  std::ostringstream graph;
  graph.precision(10);
  SplitInputs(clips, branches, argv, graph);
  for (int s = 0; s < kSteps; ++s) {
    const Use& use = uses[std::size_t(s)];
    graph << "[c" << use.clip << "_" << s / kClips << "]trim=start_frame=" << use.first
          << ":end_frame=" << use.first + use.frames << "," << kFrameTimes;
    if (use.skipped > 0)
      graph << ",select='not(between(n," << use.fadeIn << "," << use.fadeIn + use.skipped - 1 << "))',"
            << kFrameTimes;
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
  return WithEncoder(argv, graph.str(), last, output, PeerMix{});  // into 1280x720
}

}  // namespace benchrender
