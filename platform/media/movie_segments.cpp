// The edit list of a track open for editing: insertions and the samples they place.
#include "platform/media/movie_segments.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/media/movie.h"

namespace platform {

TrackMediaPtr MakeTrackMedia(const std::filesystem::path& path, int32_t timeScale,
                             const std::vector<int32_t>& times, int32_t lastDuration,
                             std::shared_ptr<const KeptFile> file) {
  auto media = std::make_shared<TrackMedia>();
  media->path = path;
  media->file = std::move(file);
  media->timeScale = timeScale;
  media->times = times;
  // Damaged times may put the last sample at the end of the scale: its end stops there.
  media->end = times.empty() ? 0 : int32_t(std::min<int64_t>(int64_t(times.back()) + std::max(lastDuration, 0), INT32_MAX));
  return media;
}

// Inserts this track's media into the timeline that `dest` refers to through a weak reference;
// false when this track has no media or that timeline no longer exists.
bool QTTrackMBS::InsertTrackSegment(QTTrackMBS& dest, int32_t srcIn, int32_t srcDuration, int32_t dstIn) {
  auto timeline = dest.edits_.lock();
  if (!media_ || !timeline) return false;
  return timeline->Insert(media_, srcIn, srcDuration, dstIn);
}

SegmentTimeline::SegmentTimeline(TrackMediaPtr own, int32_t timeScale, int trackIndex, int width, int height)
    : own_(std::move(own)), timeScale_(timeScale), trackIndex_(trackIndex), width_(width), height_(height) {
  // A track with no length starts with no pieces, so the first insertion there appends.
  if (own_ && own_->end > 0) pieces_.push_back(TrackPiece{own_, 0, own_->end});
}

double SegmentTimeline::Length(const TrackPiece& piece) const {
  // Converts the piece's source units to destination units without rounding; for example, 1200
  // units at a source scale of 600 in a destination of 30 give 60.
  return double(piece.end - piece.start) * timeScale_ / piece.media->timeScale;
}

bool SegmentTimeline::Insert(const TrackMediaPtr& source, int32_t srcIn, int32_t srcDuration, int32_t dstIn) {
  // Rejects a missing source, a scale below 1, an empty length or a negative point, and inserts
  // nothing for any of them.
  if (!source || source->timeScale < 1 || timeScale_ < 1 || srcDuration <= 0 || dstIn < 0) return false;
  const auto start = std::max<int64_t>(srcIn, 0);
  const auto end = std::min<int64_t>(int64_t(srcIn) + srcDuration, source->end);
  if (end <= start) return false;
  const double unitsPerSource = double(timeScale_) / source->timeScale;
  // The window runs from one unit before the expected point to one unit plus one source unit after
  // it. For a destination scale of 30 and a source scale of 600, a segment of 1000 source units at
  // point 0 expects the next point at 50 with slack 1.05, so any point from 49 to 51.05 goes right
  // after it.
  const bool continues = continuation_ && dstIn >= continuation_->point - 1 &&
                         dstIn <= continuation_->point + continuation_->slack;
  const std::size_t at = continues ? continuation_->position : SplitAt(dstIn);
  pieces_.insert(pieces_.begin() + std::ptrdiff_t(at), TrackPiece{source, int32_t(start), int32_t(end)});
  // The length as asked, not as cut to the clip: the caller moves its point on by that.
  continuation_ = Continuation{dstIn + srcDuration * unitsPerSource, 1 + unitsPerSource, at + 1};
  edited_ = true;
  return true;
}

std::size_t SegmentTimeline::SplitAt(int32_t dstIn) {
  double pieceStart = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const double length = Length(pieces_[i]);
    // Skips pieces that end at or before the point; a point past every piece reaches the end and
    // appends.
    if (dstIn >= pieceStart + length) {
      pieceStart += length;
      continue;
    }
    TrackPiece& piece = pieces_[i];
    const auto& times = piece.media->times;
    // The point in the piece's source units, from which the sample containing it is found.
    const double point = piece.start + (dstIn - pieceStart) * piece.media->timeScale / timeScale_;
    // The edges of the sample the point falls in, kept inside the piece.
    const auto after = std::upper_bound(times.begin(), times.end(), point);
    const int32_t upper = after == times.end() ? piece.end : std::min(*after, piece.end);
    const int32_t lower = after == times.begin() ? piece.start : std::max(*(after - 1), piece.start);
    // Ties go to the earlier edge; with samples at 0, 100 and 200, a point at 130 goes to 100.
    const int32_t edge = point - lower <= upper - point ? lower : upper;
    if (edge <= piece.start) return i;
    if (edge >= piece.end) return i + 1;
    // Cuts the piece at the edge into two pieces of the same media; the new segment goes between
    // them.
    TrackPiece tail = piece;
    tail.start = edge;
    piece.end = edge;
    pieces_.insert(pieces_.begin() + std::ptrdiff_t(i) + 1, tail);
    return i + 1;
  }
  return pieces_.size();
}

std::vector<PlacedSample> SegmentTimeline::Placed() const {
  std::vector<PlacedSample> placed;
  double pieceStart = 0;
  for (const TrackPiece& piece : pieces_) {
    const auto& times = piece.media->times;
    const double unitsPerSource = double(timeScale_) / piece.media->timeScale;
    // The sample shown at the piece's start is the last one starting at or before it.
    auto k = std::size_t(std::max<std::ptrdiff_t>(
        std::upper_bound(times.begin(), times.end(), piece.start) - times.begin() - 1, 0));
    // Covers every sample that overlaps the piece, each clipped to the piece's bounds.
    for (; k < times.size() && times[k] < piece.end; ++k) {
      const int32_t next = k + 1 < times.size() ? times[k + 1] : piece.media->end;
      const double from = pieceStart + (std::max(times[k], piece.start) - piece.start) * unitsPerSource;
      const double to = pieceStart + (std::min(next, piece.end) - piece.start) * unitsPerSource;
      // Both ends are rounded from unrounded positions, so each sample ends exactly where the next
      // one begins; a sample that rounds to zero length is dropped.
      const auto start = std::llround(from);
      const auto stop = std::llround(to);
      if (stop > start) placed.push_back(PlacedSample{piece.media, times[k], start, stop - start});
    }
    // The offset stays unrounded across pieces so that rounding never accumulates.
    pieceStart += Length(piece);
  }
  return placed;
}

std::shared_ptr<QTTrackMBS> EditableTrack(const SegmentTimelinePtr& timeline) {
  // The track shares the timeline, so insertions into it land in this timeline's pieces.
  return std::make_shared<QTTrackMBS>(timeline->Width(), timeline->Height(), timeline->Own(), timeline);
}

}  // namespace platform
