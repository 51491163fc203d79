#pragma once
// Movies read through FFmpeg. Every movie time given or taken here is in the movie's own time
// scale: 100 x its video track's average frame rate, rounded (2500 at 25 fps, 2997 at 29.97);
// 600 for a movie without a video track. Sample times count from the first video sample (0).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/folderitem.h"
#include "platform/media/picture.h"
#include "platform/media/track_form.h"

namespace platform {

struct TrackMedia;       // movie_segments.h
class KeptFile;          // open_files.h
class SegmentTimeline;

class QTTrackMBS {
public:
  QTTrackMBS(int width, int height) : width_(width), height_(height) {}
  // A track that can give segments (`media`) and, in a movie opened for editing, take them.
  QTTrackMBS(int width, int height, std::shared_ptr<const TrackMedia> media,
             std::weak_ptr<SegmentTimeline> edits = {})
      : width_(width), height_(height), media_(std::move(media)), edits_(std::move(edits)) {}
  int Width() const { return width_; }  // 0 for sound and every other non-video track
  int Height() const { return height_; }

  // Inserts srcDuration units of this track from srcIn (its movie's units) into `dest` at dstIn
  // (dest's movie's units); the movie of `dest` makes the edit when it is flattened or closed
  // (movie_segments.h). False when this track has no samples to give, `dest` is no track of a
  // movie open for editing, or the segment is empty.
  bool InsertTrackSegment(QTTrackMBS& dest, int32_t srcIn, int32_t srcDuration, int32_t dstIn);
  const std::shared_ptr<const TrackMedia>& Media() const { return media_; }

private:
  int width_, height_;
  std::shared_ptr<const TrackMedia> media_;  // none for tracks that are not video
  std::weak_ptr<SegmentTimeline> edits_;
};
using QTTrackPtr = std::shared_ptr<QTTrackMBS>;

// An off-screen world a movie draws its current frame into.
class GWorldMBS {
public:
  GWorldMBS();
  ~GWorldMBS();
  GWorldMBS(const GWorldMBS&) = delete;  // a handle names one world
  GWorldMBS& operator=(const GWorldMBS&) = delete;
  bool NewGWorld(int width, int height, int depth);  // true when made (depth 32 or 24)
  intptr_t Handle() const;                           // 0 before NewGWorld succeeded
  PicturePtr CopyPicture();                          // the world's current image; none when empty
  Picture* Surface() { return surface_.get(); }      // the pixels the movie draws into
  const PicturePtr& SharedSurface() const { return surface_; }

private:
  PicturePtr surface_;
  intptr_t handle_ = 0;
};
using GWorldPtr = std::shared_ptr<GWorldMBS>;

// A turn drawn at its own size into an output of width x height: its first `fadeInFrames` and
// those from `turnFrames` to `usedFrames` (the fade out) are drawn in crossfades, the rest written
// plain into a track taking `track`. The clip's next turn, when known, shows the frames from the
// `nextFrom`th of this one on (negative: before its first), its first `nextFadeIn` in a crossfade.
struct OwnSizeTurn {
  int width = 0, height = 0;
  TrackForm track;
  int fadeInFrames = 0, turnFrames = 0, usedFrames = 0;
  int64_t nextFrom = INT64_MAX;
  int nextFadeIn = 0;
};

// A frame made ahead: as it is written plain (scaled, or as the track takes it), and at its own
// size as the part a crossfade draws; either may be missing. At its own size, the forms the clip's
// next turn draws it in are marked: only they are worth keeping for it.
struct MadePictures {
  PicturePtr plain, part;
  bool nextDrawsPlain = false, nextDrawsPart = false;
};

// A movie file opened for reading. Not copyable; share it through MoviePtr.
//
// Contract:
// - Open gives none for a file that is no movie (text, empty, missing, unreadable). A movie
//   with no video track opens, with base size 0 x 0, no samples and time scale 600.
// - The sample index (start times of the video samples in presentation order) is built once
//   at open without decoding.
// - The frame shown at a time is the last sample starting at or before it; a time before the
//   first sample shows the first, a time past the last shows the last.
// - A frame that cannot be decoded leaves the world's previous image in place; no FFmpeg error
//   escapes as an exception.
class Movie {
public:
  static MoviePtr Open(const std::filesystem::path& path);
  // The same, read through `file` (kept open by another movie of that path) when given.
  static MoviePtr Open(const std::filesystem::path& path, std::shared_ptr<const KeptFile> file);
  ~Movie();
  Movie(const Movie&) = delete;
  Movie& operator=(const Movie&) = delete;

  double DurationMBS() const;  // seconds
  int32_t TimeScaleMBS() const;
  int TrackCountMBS() const;
  QTTrackPtr GetTrackIndexMBS(int index) const;  // 1..TrackCountMBS; none outside
  int BaseMovieWidth() const;
  int BaseMovieHeight() const;

  // The start of the first video sample that begins strictly after `time`, with that sample's
  // length in `duration`; false past the last sample, leaving both as they were.
  bool NextInterestingVideoTimeMBS(int32_t& time, int32_t& duration) const;
  const std::vector<int32_t>& SampleTimes() const;  // the index, ascending

  void SetTimeMBS(int32_t time);  // the frame is drawn into the world at the next poll
  int32_t TimeMBS() const;
  int ShowMovieGWorldMBS(intptr_t gworldHandle);  // 0 when bound, -1 for an unknown handle
  void DrawPending();  // draw the frame at the current time into the world, when one is due
  void LetGoOfFile();  // reads from now on open the path

  // A new picture at the base size holding the frame shown at `time`; none without video.
  PicturePtr MoviePictureFramesMBS(double time);

  // A hint that the `count` frames shown from `time` on are read soon: unless the first is kept,
  // it and a few after it are decoded in the background. Changes no frame.
  void PrepareFrames(int32_t time, int count);
  // A hint that the `count` frames shown from `time` on are read soon scaled to width x height,
  // as ScaleInto scales them into a picture of that size: they are decoded and scaled in the
  // background while other movies are read, and kept at that size. Changes no frame.
  void PrepareScaledFrames(int32_t time, int count, int width, int height);
  // The frame shown at `time` as PrepareScaledFrames made it, taken out with every one before it
  // (waits while it is being made); none when it was not made: the caller reads it as usual.
  PicturePtr TakeScaledFrame(int32_t time, int width, int height);
  // The same for a turn whose frames are drawn at their own size into a smaller output: the
  // frames drawn in crossfades are made as their top-left part that lands in it, the frames
  // written plain as the output's track takes them whole.
  // (The turn's `usedFrames` are made, from the one shown at `time`.)
  void PrepareOwnSizeFrames(int32_t time, const OwnSizeTurn& turn);
  // The frame shown at `time` as PrepareOwnSizeFrames made it for an output of width x height (its
  // plain frame, its part or both), taken out as TakeScaledFrame takes it; none when not made.
  MadePictures TakeOwnSizeFrames(int32_t time, int width, int height);
  // The frame `picture` shows, made now as PrepareOwnSizeFrames makes it both ways, for a track
  // taking `track`; none for a picture that does not show this movie's frame at its size.
  MadePictures OwnSizeFormsOf(const Picture& picture, int width, int height, const TrackForm& track) const;
  // Whether PrepareScaledFrames and PrepareOwnSizeFrames make the frames: for frames too large to
  // decode several clips' turns at once they prepare them as PrepareFrames does.
  bool MakesFramesAhead() const;
  // Whether its frames have more than 8 bits a sample (see ShowsDeeperFrame).
  bool DeeperFrames() const;
  // A hint that the frames shown up to `time` are not read again (the reader keeps them) and that
  // the movie waits for its next read: its frames, then its decoders, are the first it gives back
  // when memory runs short. Changes no frame.
  void FramesReadUpTo(int32_t time);

  struct Impl;

private:
  explicit Movie(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// After it, every movie whose time was set has drawn that frame into its world.
void QuickTimePollMBS();

// How many video frames the layer has decoded since the program started, across all movies
// and threads; for benchmarks.
uint64_t FramesDecoded();
// How many frames TakeScaledFrame gave, and what the frames made and not taken hold; for tests and
// benchmarks.
uint64_t MadeFramesTaken();
std::size_t MadeFrameBytes();

// Making pictures ahead fails as if memory ran out, while on: for tests of what a failed making
// leaves.
void FailMakingPicturesForTesting(bool on);

// Decodes of `file` block inside the decoder until this is called with an empty path, as a
// damaged stream can block FFmpeg's: for tests of the bound on decodes that make no progress.
void HangDecodesForTesting(const std::filesystem::path& file);
// How long a decode may go without progress before its movie counts as damaged; zero: as usual.
void SetDecodeStallLimitForTesting(std::chrono::milliseconds limit);
// Threads left behind inside a decode that made no progress (a read of their movie gives
// nothing from then on); for tests.
int StuckDecodeThreads();

// Decoders open for all movies together (bounded, whatever the number of movies) and decoded
// frames kept for them; both go by themselves a few seconds after the last read of any movie.
int OpenMovieDecoders();
std::size_t KeptMovieFrames();
// The bytes of those kept frames; of every decoded frame held anywhere (decoders, cache,
// worlds), which stays within the one budget but for the frames in play.
std::size_t KeptMovieFrameBytes();
std::size_t HeldMovieFrameBytes();
std::size_t MovieFrameBudget();
// The pictures the program keeps for a clip's later turn (a render's, at most one set at a time)
// count in the layer's one budget, and a read makes room for them as for its own: their frames are
// in the layer's store already, and this tells it the bytes of their 32-bit pixels.
void NoteProgramKeptPictureBytes(std::size_t bytes);
// How many movies have decoders and frames kept at once; movies read beyond that take them
// from the least recently read.
int MoviesKeptAtOnce();
// Every live movie lets go of the file it kept open; a later read opens its path again. A
// render's end, so that no clip's file stays held while the program sits idle.
void LetMoviesGoOfTheirFiles();
// Waits until the decoding ahead asked for so far is done (tests, benchmarks).
void FinishDecodingAhead();
// Gives back every idle decoder and kept frame now, and their memory to the system (a render's
// end, tests, benchmarks).
void ReleaseIdleMovieFrames();

}  // namespace platform
