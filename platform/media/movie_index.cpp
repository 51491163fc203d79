#include "platform/media/movie_index.h"
#include "platform/media/movie_units.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::movieindex {
namespace {

double RateOf(AVRational rate) {
  return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

int32_t ScaleFromRate(double rate) {
  double scale = std::round(rate * 100.0);
  if (!(scale >= 1.0)) return 0;
  return scale > double(INT32_MAX) ? INT32_MAX : int32_t(scale);
}

bool IsRealVideo(const AVStream* stream) {
  return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
         !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

struct ScannedPacket {
  int64_t pts, seekTs, duration;
  bool keyframe;
};

// What one pass over every packet of the file (demuxing only) learns.
struct Scan {
  std::vector<ScannedPacket> video;  // the video stream's packets, in file order
  int64_t startTs = AV_NOPTS_VALUE;  // the video stream's first decode time
  // Per stream, where its last sample ends (its time base); AV_NOPTS_VALUE for none. The list
  // grows with streams the demuxer adds while reading: MPEG-TS announces some only mid-file.
  std::vector<int64_t> ends;
};

// a + b for b >= 0, stopping at the largest value rather than wrapping (damaged timestamps).
int64_t SaturatingAdd(int64_t a, int64_t b) { return a > INT64_MAX - b ? INT64_MAX : a + b; }

// a - b for a >= b, stopping at the largest value: damaged times can lie further apart than
// an int64 counts.
int64_t SaturatingDistance(int64_t a, int64_t b) { return b < 0 && a > INT64_MAX + b ? INT64_MAX : a - b; }

void NoteEnd(Scan& scan, const AVPacket& packet) {
  int64_t start = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  if (start == AV_NOPTS_VALUE || packet.stream_index < 0 || (packet.flags & AV_PKT_FLAG_DISCARD)) return;
  std::size_t stream = std::size_t(packet.stream_index);
  if (stream >= scan.ends.size()) scan.ends.resize(stream + 1, AV_NOPTS_VALUE);
  int64_t end = SaturatingAdd(start, std::max<int64_t>(packet.duration, 0));
  if (scan.ends[stream] == AV_NOPTS_VALUE || end > scan.ends[stream]) scan.ends[stream] = end;
}

void NoteVideo(Scan& scan, const AVPacket& packet, int64_t& nextGuess) {
  int64_t decodeTs = packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
  if (scan.startTs == AV_NOPTS_VALUE) scan.startTs = decodeTs != AV_NOPTS_VALUE ? decodeTs : 0;
  if (packet.flags & AV_PKT_FLAG_DISCARD) return;
  int64_t pts = packet.pts != AV_NOPTS_VALUE ? packet.pts
                : decodeTs != AV_NOPTS_VALUE  ? decodeTs
                                              : nextGuess;
  bool key = packet.flags & AV_PKT_FLAG_KEY;
  scan.video.push_back({pts, decodeTs != AV_NOPTS_VALUE ? decodeTs : pts, packet.duration, key});
  nextGuess = SaturatingAdd(pts, std::max<int64_t>(packet.duration, 1));
}

// Demuxers ask the callback only here and there (some never between packets): the scan asks it
// for every packet, so that the opening's bound holds for a file of endless packets.
bool Interrupted(AVFormatContext* input) {
  const AVIOInterruptCB& callback = input->interrupt_callback;
  return callback.callback && callback.callback(callback.opaque) != 0;
}

// Mov/mp4 index entries hold decode times, so the presentation times come from a demux scan
// of the packets (no decoding), the same timestamps the decoder later hands back. Every
// stream is read, as the end of each one's last sample bounds the movie's duration.
Scan ScanPackets(AVFormatContext* input, int videoStream) {
  Scan scan;
  auto packet = ff::MakePacket();
  int64_t nextGuess = 0;
  while (packet && !Interrupted(input) && av_read_frame(input, packet.get()) >= 0) {
    NoteEnd(scan, *packet);
    if (packet->stream_index == videoStream) NoteVideo(scan, *packet, nextGuess);
    av_packet_unref(packet.get());
  }
  if (scan.startTs == AV_NOPTS_VALUE) scan.startTs = 0;
  return scan;
}

Index BuildIndex(std::vector<ScannedPacket> packets, AVRational timeBase, int32_t timeScale) {
  Index index;
  if (packets.empty()) return index;
  std::stable_sort(packets.begin(), packets.end(),
                   [](const ScannedPacket& a, const ScannedPacket& b) { return a.pts < b.pts; });
  const int64_t first = packets.front().pts;
  int64_t lastPacketDuration = 0;
  for (const auto& packet : packets) {
    const int32_t time = TicksToUnits(SaturatingDistance(packet.pts, first), timeBase.num, timeBase.den, timeScale);
    if (!index.samples.empty() && index.samples.back().time == time) {
      index.samples.back().keyframe |= packet.keyframe;  // a repeated time is one sample
      continue;
    }
    index.samples.push_back({time, packet.pts, packet.seekTs, packet.keyframe});
    lastPacketDuration = packet.duration;
  }
  for (std::size_t i = 0; i < index.samples.size(); ++i) {
    index.times.push_back(index.samples[i].time);
    if (index.samples[i].keyframe) index.keyframes.push_back(i);
  }
  index.lastDuration = TicksToUnits(lastPacketDuration, timeBase.num, timeBase.den, timeScale);
  return index;
}

// One frame lasts 100 units when the scale came from a frame rate; otherwise the mean gap.
int32_t AverageSpacing(const Index& index, bool scaleFromRate) {
  const auto& times = index.times;
  if (scaleFromRate || times.size() < 2) return 100;
  return std::max<int32_t>(1, int32_t((int64_t(times.back()) - times.front()) / int64_t(times.size() - 1)));
}

double DurationSeconds(const AVFormatContext* input) {
  if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
    return double(input->duration) / AV_TIME_BASE;
  double longest = 0;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
      longest = std::max(longest, double(stream->duration) * av_q2d(stream->time_base));
  }
  return longest;
}

// The video track's last sample lasts the index's last duration, which is known even where
// the packets carry none.
void NoteLastVideoSample(Scan& scan, const Index& index, int stream, AVRational timeBase, int32_t timeScale) {
  if (index.samples.empty()) return;
  int64_t length = av_rescale_q(index.lastDuration, AVRational{1, timeScale}, timeBase);
  int64_t end = SaturatingAdd(index.samples.back().pts, std::max<int64_t>(length, 0));
  if (std::size_t(stream) >= scan.ends.size()) scan.ends.resize(std::size_t(stream) + 1, AV_NOPTS_VALUE);
  int64_t& known = scan.ends[std::size_t(stream)];
  if (known == AV_NOPTS_VALUE || end > known) known = end;
}

// Seconds from the movie's start to where the last sample of any track ends; 0 without one.
double LastSampleEndSeconds(const AVFormatContext* input, const std::vector<int64_t>& ends) {
  const double start = input->start_time != AV_NOPTS_VALUE ? double(input->start_time) / AV_TIME_BASE : 0.0;
  double last = 0;
  for (std::size_t i = 0; i < ends.size() && i < input->nb_streams; ++i) {
    AVRational timeBase = input->streams[i]->time_base;
    if (ends[i] == AV_NOPTS_VALUE || timeBase.num <= 0 || timeBase.den <= 0) continue;
    last = std::max(last, double(ends[i]) * av_q2d(timeBase) - start);
  }
  return last;
}

// The first packet of `stream` read from where the input stands: its presentation time, and
// whether it is a keyframe. False when none is read.
bool FirstPacketAfterSeek(AVFormatContext* input, int stream, int64_t& pts, bool& keyframe) {
  auto packet = ff::MakePacket();
  while (packet && !Interrupted(input) && av_read_frame(input, packet.get()) >= 0) {
    if (packet->stream_index == stream) {
      pts = packet->pts;
      keyframe = packet->flags & AV_PKT_FLAG_KEY;
      return true;
    }
    av_packet_unref(packet.get());
  }
  return false;
}

// Demuxers differ in what a seek's timestamp means: some look it up among the keyframes'
// presentation times (then a keyframe's decode time lands on the keyframe before it, a whole
// group of pictures early), others by decode time. A seek to a later keyframe by its
// presentation time that lands exactly on it settles it for the file.
void ChooseSeekTimes(AVFormatContext* input, int stream, Index& index) {
  if (index.keyframes.size() < 2) return;
  const Sample& probe = index.samples[index.keyframes[index.keyframes.size() / 2]];
  if (probe.seekTs == probe.pts) return;  // no reordering before it: both agree
  int64_t landed = AV_NOPTS_VALUE;
  bool keyframe = false;
  if (!SeekTo(input, stream, probe.pts) || !FirstPacketAfterSeek(input, stream, landed, keyframe)) return;
  if (landed != probe.pts || !keyframe) return;
  for (Sample& sample : index.samples) sample.seekTs = sample.pts;
}

}  // namespace

int32_t TicksToUnits(int64_t ticks, int32_t baseNum, int32_t baseDen, int32_t timeScale) {
  if (ticks <= 0) return 0;
  // FFmpeg answers INT64_MIN for a result past int64 and for a scale it cannot use.
  const int64_t units = av_rescale_q_rnd(ticks, AVRational{baseNum, baseDen}, AVRational{1, timeScale},
                                         AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
  if (units == INT64_MIN || units > INT32_MAX) return INT32_MAX;
  return units < 0 ? 0 : int32_t(units);
}

int32_t TimeScaleFromRates(AVRational average, AVRational real, int64_t sampleCount,
                           double videoSeconds) {
  double averageRate = RateOf(average), realRate = RateOf(real);
  if (averageRate > 0 && realRate > 0 && std::abs(averageRate / realRate - 1.0) < 0.002)
    return ScaleFromRate(realRate);
  if (averageRate > 0) return ScaleFromRate(averageRate);
  if (realRate > 0) return ScaleFromRate(realRate);
  if (sampleCount > 0 && videoSeconds > 0) return ScaleFromRate(double(sampleCount) / videoSeconds);
  return 0;
}

MovieInfo ReadMovieInfo(AVFormatContext* input) {
  MovieInfo info;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    TrackInfo track;
    if (IsRealVideo(stream)) {
      track = {stream->codecpar->width, stream->codecpar->height};
      if (info.videoStream < 0) info.videoStream = int(i);
    }
    info.tracks.push_back(track);
  }
  const double claimed = DurationSeconds(input);
  Scan scan = ScanPackets(input, info.videoStream);
  if (info.videoStream >= 0) {
    const AVStream* video = input->streams[info.videoStream];
    double videoSeconds = video->duration != AV_NOPTS_VALUE && video->duration > 0
                              ? double(video->duration) * av_q2d(video->time_base)
                              : claimed;
    int32_t scale = TimeScaleFromRates(video->avg_frame_rate, video->r_frame_rate,
                                       int64_t(scan.video.size()), videoSeconds);
    info.timeScale = scale > 0 ? scale : kNoVideoTimeScale;
    info.index = BuildIndex(std::move(scan.video), video->time_base, info.timeScale);
    info.index.startTs = scan.startTs;
    // Some files carry no packet durations, or token ones (1 tick): then a frame's average length.
    const int64_t average = AverageSpacing(info.index, scale > 0);
    if (info.index.lastDuration < average / 2 || info.index.lastDuration > average * 2)
      info.index.lastDuration = int32_t(average);
    NoteLastVideoSample(scan, info.index, info.videoStream, video->time_base, info.timeScale);
    ChooseSeekTimes(input, info.videoStream, info.index);
    info.rewound = SeekTo(input, info.videoStream, info.index.startTs);
  }
  // A header may claim any length; the samples that are really there bound it.
  info.durationSeconds = std::min(claimed, LastSampleEndSeconds(input, scan.ends));
  return info;
}

std::optional<std::size_t> SampleShownAt(const Index& index, double time) {
  if (index.times.empty()) return std::nullopt;
  auto after = std::upper_bound(index.times.begin(), index.times.end(), time,
                                [](double t, int32_t sample) { return t < double(sample); });
  if (after == index.times.begin()) return 0;
  return std::size_t(after - index.times.begin() - 1);
}

std::optional<std::size_t> KeyframeAtOrBefore(const Index& index, std::size_t position) {
  auto after = std::upper_bound(index.keyframes.begin(), index.keyframes.end(), position);
  if (after == index.keyframes.begin()) return std::nullopt;
  return *(after - 1);
}

std::optional<std::size_t> FirstKeyframeAfterPts(const Index& index, int64_t pts) {
  auto found = std::upper_bound(index.keyframes.begin(), index.keyframes.end(), pts,
                                [&](int64_t value, std::size_t key) { return value < index.samples[key].pts; });
  if (found == index.keyframes.end()) return std::nullopt;
  return *found;
}

bool SeekTo(AVFormatContext* input, int stream, int64_t timestamp) {
  if (av_seek_frame(input, stream, timestamp, AVSEEK_FLAG_BACKWARD) >= 0) return true;
  return av_seek_frame(input, stream, timestamp, 0) >= 0;
}

}  // namespace platform::movieindex
