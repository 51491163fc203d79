#pragma once
// What the movie reader learns about a file at open, before any frame is decoded: its tracks,
// duration, time scale and the index of video sample times. Platform-internal.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/ffmpeg_util.h"

namespace platform {
class KeptFile;
}

namespace platform::movieindex {

struct TrackInfo {
  int width = 0, height = 0;  // 0 x 0 for every track that is not a real video track
};

// One video sample: its start in movie units and the stream timestamps it came from.
struct Sample {
  int32_t time = 0;      // movie units from the first sample
  int64_t pts = 0;       // stream time base
  int64_t seekTs = 0;    // timestamp that seeking to this sample uses (its decode or its presentation time)
  bool keyframe = false;
};

struct Index {
  std::vector<Sample> samples;  // ascending by time, no two with the same time
  std::vector<int32_t> times;   // samples' times alone, for the public accessor
  std::vector<std::size_t> keyframes;  // positions in `samples` of the keyframes, ascending
  int32_t lastDuration = 0;     // length of the last sample in movie units
  int64_t startTs = 0;          // timestamp that seeking to the very first packet uses
};

struct MovieInfo {
  std::vector<TrackInfo> tracks;
  int videoStream = -1;  // index of the first real video stream; -1 without one
  int32_t timeScale = 600;
  double durationSeconds = 0;
  Index index;
  bool rewound = false;  // the input stands at its start again after the scan
};

constexpr int32_t kNoVideoTimeScale = 600;

// 100 x the frame rate, rounded; 0 when no rate can be told. The average rate comes from the
// container's rounded timestamps, so a real frame rate within 0.2% of it is the truer value.
int32_t TimeScaleFromRates(AVRational average, AVRational real, int64_t sampleCount,
                           double videoSeconds);

// Reads tracks, duration, time scale and sample index of an opened input (stream info found).
// Scans the video packets once (demuxing only) and seeks the input back to its start. The scan
// asks the input's interrupt callback before every packet and stops when it answers.
MovieInfo ReadMovieInfo(AVFormatContext* input);

struct OpenedInput {
  ff::InputContext input;  // stands at its start again when info.rewound
  MovieInfo info;
};

// Opens `path` (read through `file` when given) and reads its movie info, bounded in work
// (MovieReadLimitsFor) and in the size of any one allocation; none for a file that is no movie
// or whose reading ran out of work.
std::optional<OpenedInput> OpenAndReadInfo(const std::filesystem::path& path,
                                           const std::shared_ptr<const KeptFile>& file = nullptr);

// The position of the sample shown at `time`: the last one starting at or before it, the first
// for an earlier time; none for an empty index.
std::optional<std::size_t> SampleShownAt(const Index& index, double time);

// The position of the last keyframe at or before sample `position`; none when there is none.
std::optional<std::size_t> KeyframeAtOrBefore(const Index& index, std::size_t position);
// The position of the first keyframe whose pts is above `pts`; none when there is none.
std::optional<std::size_t> FirstKeyframeAfterPts(const Index& index, int64_t pts);

// Seeks to the keyframe at or before `timestamp` (stream time base), else the first one after
// it; false when the demuxer cannot.
bool SeekTo(AVFormatContext* input, int stream, int64_t timestamp);

}  // namespace platform::movieindex
