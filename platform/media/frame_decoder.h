#pragma once
// A positioned video decoder over one demuxer. Platform-internal: the movies' decoder pool
// holds these cursors.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/movie_index.h"
#include "platform/core/open_files.h"

namespace platform {

// How a decoder spreads its work: frame threads each hold frames of their own; slice threads
// share the one frame, for movies whose frames are too large to hold one a thread.
struct DecoderThreads {
  int count = 1;
  bool frames = true;
};

// Decodes one video stream forward from where it stands, seeking only when a target lies
// behind it or beyond the next keyframe. Frames come out in presentation order; the frame of
// a sample that fails to decode is skipped and the one before it stands in.
class DecoderCursor {
public:
  // `input` is an opened demuxer of the file (none: the cursor opens its own, on the movie's
  // kept `file` when there is one, else on the path).
  static std::unique_ptr<DecoderCursor> Open(const std::filesystem::path& path,
                                             const std::shared_ptr<const KeptFile>& file, ff::InputContext input,
                                             const AVCodecParameters& parameters, AVRational timeBase,
                                             int stream, DecoderThreads threads);

  // The decoded frame shown for sample `position` of the index; none when nothing decodes.
  const AVFrame* FrameAt(const movieindex::Index& index, std::size_t position);

  // Presentation timestamp the cursor stands at: its current frame's, just before the keyframe
  // it sought to, or INT64_MIN at the start of the file.
  int64_t Position() const;

  // Opened on the movie's kept file, not on its path.
  bool ReadsKeptFile() const { return readsKeptFile_; }

  uint64_t lastUse = 0;  // for the owner's least-recently-used choice

private:
  DecoderCursor(ff::InputContext input, ff::CodecContext codec, int stream);
  bool NeedsSeek(const movieindex::Index& index, std::size_t position) const;
  // To that keyframe of the index; none, or a failed seek, goes to the start of the file.
  void SeekToKeyframe(const movieindex::Index& index, std::optional<std::size_t> key);
  bool DecodeNext(AVFrame* frame);  // false at the end of the stream
  bool FeedDecoder();              // one packet (or the final drain) into the decoder

  ff::InputContext input_;
  ff::CodecContext codec_;
  int stream_;
  ff::Packet packet_ = ff::MakePacket();
  ff::Frame current_ = ff::MakeFrame(), pending_ = ff::MakeFrame();
  bool hasCurrent_ = false, hasPending_ = false, draining_ = false, heldPacket_ = false;
  int64_t seekPosition_ = INT64_MIN;
  bool readsKeptFile_ = false;
  bool hangsForTesting_ = false;
  int64_t target_ = INT64_MIN;  // the presentation time FrameAt is decoding towards
  std::optional<std::size_t> seekKey_;
};

}  // namespace platform
