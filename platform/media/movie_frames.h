#pragma once
// One movie's decoded frames. The decoders come from one bounded pool shared by all movies,
// recent frames from one bounded cache, and worker threads decode a few samples ahead of the
// one asked for, or a waiting clip's next turn scaled to the output size. Once no movie was read
// for a while, no movie holds a decoder or a frame. Platform-internal.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/media/decode_watch.h"
#include "platform/media/ffmpeg_util.h"
#include "platform/media/frame_decoder.h"
#include "platform/media/movie_index.h"
#include "platform/media/made_frames.h"
#include "platform/core/open_files.h"

namespace platform {

// What a decoder needs to read a movie's video again; fixed when the movie opens.
struct VideoSource {
  std::filesystem::path path;
  ff::CodecParameters parameters;
  AVRational timeBase{0, 1};
  int stream = -1;
  movieindex::Index index;
};

class MovieFrames : public std::enable_shared_from_this<MovieFrames> {
public:
  // Decoders read `file` (the movie's, kept open while it lives) when there is one, else the path.
  static std::shared_ptr<MovieFrames> Make(VideoSource source, std::shared_ptr<const KeptFile> file);
  ~MovieFrames();
  MovieFrames(const MovieFrames&) = delete;
  MovieFrames& operator=(const MovieFrames&) = delete;

  // A new reference to the frame shown for sample `position` in `out`; false when nothing
  // decodes (then `out` is left as it was). The same frames as decoding on this thread alone.
  bool FrameAt(std::size_t position, AVFrame* out);

  int Format() const { return source_.parameters->format; }  // of its decoded frames

  // Has sample `position` and a few of the `count - 1` after it decoded in the background for a
  // read that comes soon, unless it is kept already.
  void Prepare(std::size_t position, int count);

  // Has the `count` samples from `position` on decoded and made into pictures as `plan` draws
  // them in the background, for a turn that reads them soon, unless the movie is read before.
  // (When its frames are too large for that, like Prepare.)
  void PrepareMade(std::size_t position, int count, const MadePlan& plan);
  bool MakesAhead() const;  // whether PrepareMade makes pictures
  // Sample `position` as PrepareMade made it, taken out; none when it was not made so.
  MadePictures TakeMade(std::size_t position, int width, int height);
  // The pictures PrepareMade made and no read took.
  void ForgetMade() { made_.Clear(); }
  bool HoldsMade() { return made_.Holds(); }

  // The samples up to `position` are not read again: their kept frames go first, and the movie
  // is no longer in play (its decoders may be given back for the movies that are).
  void ReadUpTo(std::size_t position);

  // The workers' part: decodes up to `count` samples from `first` on into the cache, as long as
  // the last sample asked for stays `whileAsked`.
  void DecodeRange(std::size_t first, int count, std::size_t whileAsked);

  // The workers' part of PrepareMade, unless the movie was read (`whileAsked`) or its made
  // pictures taken (`whileTaken`) since it was asked for.
  void MakeRange(std::size_t first, int count, std::size_t whileAsked, uint64_t whileTaken, const MadePlan& plan,
                  CachedFrameScaler& scaler);

  // The movie is gone: its file closes with its idle decoders, and pictures that still decode
  // its frames again read by path.
  void LetGoOfFile();

  // Whether a decode of it stalled: then every read of it gives nothing, and the thread left in
  // that decode keeps it.
  bool GivenUp() { return guard_.GivenUp(); }

private:
  MovieFrames(VideoSource source, std::shared_ptr<const KeptFile> file);
  std::shared_ptr<const KeptFile> File();
  // With decodeMutex_ held; a decoder opened for it runs `threads`.
  bool Decode(std::size_t position, AVFrame* out, DecoderThreads threads);
  // A read's decode, on the reading thread's runner.
  bool DecodeForReader(std::size_t position, AVFrame* out);
  // Locks `mutex` unless the movie is damaged: then the workers left in its decode are replaced.
  bool LockDecoding(std::timed_mutex& mutex, std::unique_lock<std::timed_mutex>& lock);
  int FramesKeptAhead() const;  // samples decoded ahead of a read
  std::optional<std::size_t> KeyframeAfterRange(std::size_t first, int count) const;
  static DecoderThreads ThreadsFitting(std::size_t frameBytes);

  const VideoSource source_;
  const std::size_t frameBytes_;  // one frame at the declared size, or its 32-bit picture
  std::mutex fileMutex_;
  std::shared_ptr<const KeptFile> file_;
  std::timed_mutex decodeMutex_;  // one decoder of this movie runs at a time
  DecodeGuard guard_;
  std::atomic<std::size_t> asked_{0};
  std::atomic<uint64_t> taken_{0};  // scaled pictures taken so far
  std::timed_mutex makeMutex_;     // one making of scaled pictures at a time
  MadeFrames made_;
};

// Frame threads each decoder runs: one a core, up to four, so that a clip that is slow to decode
// (a seek's catch-up, a high bitrate) keeps up with the encoder. Only the playing clips' decoders
// are busy, and the pool bounds how many exist.
int DecoderThreadCount();

}  // namespace platform
