// Opening a movie file's track for edits, and writing the edited track: every placed sample
// decoded from its movie and encoded with its own start and length.
#include <QImage>
#include <map>
#include <system_error>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/file_input.h"
#include "platform/media/movie.h"
#include "platform/media/movie_segments.h"
#include "platform/media/movie_writer_remux.h"
#include "platform/media/movie_writer_track.h"
#include "platform/media/picture_qt.h"

namespace platform {
namespace {

constexpr char kFallbackCodec[] = "h264";
constexpr double kFallbackFrameDuration = 1.0 / 25;

// The offered codec the file's first video track is in, so the edited file keeps its compression.
std::string CodecOfFile(const std::filesystem::path& path) {
  ff::InputContext input = OpenInput(path, nullptr);
  if (!input) return kFallbackCodec;
  AVFormatContext* raw = input.get();
  if (avformat_find_stream_info(raw, nullptr) < 0) return kFallbackCodec;
  const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return kFallbackCodec;
  const std::string name = avcodec_get_name(raw->streams[stream]->codecpar->codec_id);
  for (const auto& offered : OfferedCodecs())
    if (offered.id == name) return name;
  return kFallbackCodec;
}

// Each source movie opened once for the whole write, on the file its clip was read from; a movie
// that no longer opens shows black.
class SourceFrames {
public:
  SourceFrames(int width, int height) : black_(width, height, QImage::Format_RGB32) { black_.fill(0xff000000u); }

  QImage Frame(const PlacedSample& sample) {
    auto [found, added] = movies_.try_emplace(sample.media->path);
    if (added) found->second = Movie::Open(sample.media->path, sample.media->file);
    if (!found->second) return black_;
    // The reader's own units may differ from those the track was read in.
    const double scale = double(found->second->TimeScaleMBS()) / sample.media->timeScale;
    PicturePtr picture = found->second->MoviePictureFramesMBS(sample.sampleTime * scale);
    return picture ? ImageOf(*picture) : black_;
  }

private:
  QImage black_;
  std::map<std::filesystem::path, MoviePtr> movies_;
};

writer::TrackFormat FormatOf(const SegmentTimeline& timeline) {
  writer::TrackFormat format;
  format.width = timeline.Width();
  format.height = timeline.Height();
  format.timeScale = timeline.TimeScale();
  const TrackMedia& own = *timeline.Own();
  const int32_t ownSample = own.times.empty() ? 0 : own.end - own.times.back();
  format.frameDuration = ownSample > 0 ? double(ownSample) / own.timeScale : kFallbackFrameDuration;
  format.settings.codec = CodecOfFile(own.path);
  return format;
}

bool EncodeInto(const SegmentTimeline& timeline, const std::filesystem::path& path) {
  std::string error;
  auto encoder = writer::TrackEncoder::Open(path, FormatOf(timeline), error);
  if (!encoder) return false;
  SourceFrames sources(timeline.Width(), timeline.Height());
  for (const PlacedSample& sample : timeline.Placed())
    if (!encoder->Encode(sources.Frame(sample), sample.start, sample.duration)) return false;
  return encoder->Finish();
}

}  // namespace

SegmentTimelinePtr OpenSegmentTimeline(const std::filesystem::path& path, int32_t timeScale) {
  MoviePtr movie = Movie::Open(path);
  if (!movie || timeScale < 1) return nullptr;
  for (int k = 1; k <= movie->TrackCountMBS(); ++k) {
    auto track = movie->GetTrackIndexMBS(k);
    if (track && track->Media() && track->Width() > 0 && track->Height() > 0)
      return std::make_shared<SegmentTimeline>(track->Media(), timeScale, k, track->Width(), track->Height());
  }
  return nullptr;
}

bool WriteSegmentTimeline(const SegmentTimeline& timeline, const std::filesystem::path& destination) {
  if (!timeline.Own() || timeline.Width() < 1 || timeline.Height() < 1 || timeline.TimeScale() < 1) return false;
  // Encoded as a fragmented movie first, as every written track is, then made ordinary.
  const auto fragmented = destination.parent_path() / ("." + destination.filename().string() + ".segments");
  std::string error;
  const bool written = EncodeInto(timeline, fragmented) && writer::RemuxToMov(fragmented, destination, error);
  std::error_code ignored;
  std::filesystem::remove(fragmented, ignored);
  return written;
}

}  // namespace platform
