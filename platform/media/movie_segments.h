#pragma once
// Track segments inserted into a movie opened for editing. Movies are read and written through
// FFmpeg, so an insertion is recorded, not made: the destination track keeps a list of pieces
// (a stretch of some movie's video track each, in output order), and flattening or closing the
// movie decodes each piece's samples and encodes them into the file with explicit times.
//
// Contract:
// - A piece's length in the destination is its source length converted between the two time
//   scales (source units / source scale x destination scale), kept unrounded; frame times are
//   rounded to whole destination units only when the file is written, so no drift builds up.
// - Callers count their insertion points in whole units and their segment lengths in whole
//   source units, so a run of segments meant to follow each other drifts away from the ends
//   the lengths add up to. A point that lies where the previous insertion's point plus its
//   length puts it, within what those conversions lose (a destination unit each side, and one
//   source unit of the length), follows the previous segment directly.
// - Any other point that falls inside a sample goes to the nearer edge of that sample; a point
//   at or past the end appends.
// - A segment is cut to its track's samples; one that holds no time there inserts nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class QTTrackMBS;
class KeptFile;

// What a track keeps of its movie so that a stretch of it can be read again later.
struct TrackMedia {
  std::filesystem::path path;
  std::shared_ptr<const KeptFile> file;  // its movie's, read in place of the path when there is one
  int32_t timeScale = 0;        // the movie's units per second (Movie::TimeScaleMBS)
  std::vector<int32_t> times;   // the video samples' start times, ascending
  int32_t end = 0;              // where the last sample ends
};
using TrackMediaPtr = std::shared_ptr<const TrackMedia>;
TrackMediaPtr MakeTrackMedia(const std::filesystem::path& path, int32_t timeScale,
                             const std::vector<int32_t>& times, int32_t lastDuration,
                             std::shared_ptr<const KeptFile> file = nullptr);

// One stretch of a source track in output order, in the source's units.
struct TrackPiece {
  TrackMediaPtr media;
  int32_t start = 0, end = 0;
};

// One sample as the written file shows it: which source sample, from when, for how long
// (destination units).
struct PlacedSample {
  TrackMediaPtr media;
  int32_t sampleTime = 0;
  int64_t start = 0, duration = 0;
};

// The edit list of a video track of a movie opened for editing.
class SegmentTimeline {
public:
  // `own` is the track's content when the movie was opened; `timeScale` the movie's units.
  SegmentTimeline(TrackMediaPtr own, int32_t timeScale, int trackIndex, int width, int height);

  // Records the insertion; false when nothing is inserted (see the contract above).
  bool Insert(const TrackMediaPtr& source, int32_t srcIn, int32_t srcDuration, int32_t dstIn);
  bool Edited() const { return edited_; }
  const std::vector<TrackPiece>& Pieces() const { return pieces_; }
  // The samples in output order with their times in the destination; none shorter than a unit.
  std::vector<PlacedSample> Placed() const;

  int TrackIndex() const { return trackIndex_; }  // from 1, as GetTrackIndexMBS counts
  int Width() const { return width_; }
  int Height() const { return height_; }
  int32_t TimeScale() const { return timeScale_; }
  const TrackMediaPtr& Own() const { return own_; }

private:
  double Length(const TrackPiece& piece) const;  // in destination units
  std::size_t SplitAt(int32_t dstIn);            // the piece position the new one goes before

  // Where the caller's next point lands when it continues the previous insertion.
  struct Continuation {
    double point = 0;       // the previous point plus the previous length, destination units
    double slack = 0;       // how far the caller's whole-number conversions may move it later
    std::size_t position = 0;  // the piece position right after the previous segment
  };

  TrackMediaPtr own_;
  int32_t timeScale_;
  std::optional<Continuation> continuation_;
  int trackIndex_, width_, height_;
  std::vector<TrackPiece> pieces_;
  bool edited_ = false;
};
using SegmentTimelinePtr = std::shared_ptr<SegmentTimeline>;

// The track of the timeline's movie that receives insertions.
std::shared_ptr<QTTrackMBS> EditableTrack(const SegmentTimelinePtr& timeline);

// The timeline of a movie file's first video track; none without one.
SegmentTimelinePtr OpenSegmentTimeline(const std::filesystem::path& path, int32_t timeScale);

// Writes the timeline's samples, decoded from their movies and encoded in the codec the movie
// file already uses, into an ordinary movie at `destination` (through temporary files beside
// it, renamed over it only when complete). False on failure, `destination` then unchanged.
bool WriteSegmentTimeline(const SegmentTimeline& timeline, const std::filesystem::path& destination);

}  // namespace platform
