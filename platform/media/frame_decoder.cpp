#include "platform/media/frame_decoder.h"
#include "platform/media/colour_tags.h"
#include "platform/media/decode_watch.h"
#include "platform/media/decoder_buffers.h"
#include "platform/media/frame_bytes.h"
#include "platform/media/movie.h"
#include "platform/media/file_input.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace platform {
namespace {

// A seek can land after the keyframe it was asked for; after that many tries at earlier
// keyframes the cursor decodes from the start of the file instead.
constexpr int kSeekRetries = 3;
// A decoder that keeps reporting errors without giving frames is treated as finished.
constexpr int kErrorsInARow = 10000;

std::atomic<uint64_t> framesDecoded{0};

}  // namespace

uint64_t FramesDecoded() { return framesDecoded.load(std::memory_order_relaxed); }

std::unique_ptr<DecoderCursor> DecoderCursor::Open(const std::filesystem::path& path,
                                                   const std::shared_ptr<const KeptFile>& file, ff::InputContext input,
                                                   const AVCodecParameters& parameters, AVRational timeBase,
                                                   int stream, DecoderThreads threads) {
  const bool readsKeptFile = !input && file;
  if (!input) {
    input = OpenInput(path, file);
    if (!input) return nullptr;
    if (int(input->nb_streams) <= stream && avformat_find_stream_info(input.get(), nullptr) < 0) return nullptr;
  }
  if (int(input->nb_streams) <= stream) return nullptr;
  for (unsigned i = 0; i < input->nb_streams; ++i)
    input->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

  const AVCodec* decoder = avcodec_find_decoder(parameters.codec_id);
  if (!decoder) return nullptr;
  ff::CodecContext codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), &parameters) < 0) return nullptr;
  codec->pkt_timebase = timeBase;
  // FFmpeg 5.1's HEVC decoder on slice threads can wait for ever inside a decode call on a
  // damaged stream, where frame threads never do: frames too large for a frame thread each
  // decode on at most two frame threads, which hold one frame more than slices and decode half
  // again as fast as one thread.
  if (!threads.frames && parameters.codec_id == AV_CODEC_ID_HEVC) threads = {std::min(threads.count, 2), true};
  codec->thread_count = threads.count;
  // A stream whose frames grow past the size it declared gives no frame larger than a movie may have.
  codec->max_pixels = LargestFramePixels(parameters.format);
  codec->thread_type = threads.frames ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
  UseSharedDecoderBuffers(*codec);
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return nullptr;
  auto cursor = std::unique_ptr<DecoderCursor>(new DecoderCursor(std::move(input), std::move(codec), stream));
  if (!cursor->packet_ || !cursor->current_ || !cursor->pending_) return nullptr;
  cursor->readsKeptFile_ = readsKeptFile;
  cursor->hangsForTesting_ = DecodesHangForTesting(path);
  NoteDecodeCallReturned();
  return cursor;
}

DecoderCursor::DecoderCursor(ff::InputContext input, ff::CodecContext codec, int stream)
    : input_(std::move(input)), codec_(std::move(codec)), stream_(stream) {}

int64_t DecoderCursor::Position() const {
  return hasCurrent_ ? current_->best_effort_timestamp : seekPosition_;
}

bool DecoderCursor::NeedsSeek(const movieindex::Index& index, std::size_t position) const {
  int64_t target = index.samples[position].pts;
  int64_t here = Position();
  if (target < here) return true;
  // Decoding on through the next keyframe costs no more than seeking to it; past a second one
  // a seek skips work.
  auto nextKey = movieindex::FirstKeyframeAfterPts(index, here);
  auto targetKey = movieindex::KeyframeAtOrBefore(index, position);
  return nextKey && targetKey && index.samples[*targetKey].pts > index.samples[*nextKey].pts;
}

void DecoderCursor::SeekToKeyframe(const movieindex::Index& index, std::optional<std::size_t> key) {
  bool fromStart = !key || !movieindex::SeekTo(input_.get(), stream_, index.samples[*key].seekTs);
  if (fromStart) movieindex::SeekTo(input_.get(), stream_, index.startTs);
  avcodec_flush_buffers(codec_.get());
  NoteDecodeCallReturned();
  if (heldPacket_) av_packet_unref(packet_.get());
  hasCurrent_ = hasPending_ = draining_ = heldPacket_ = false;
  seekKey_ = fromStart ? std::nullopt : key;
  seekPosition_ = fromStart ? INT64_MIN : index.samples[*key].pts - 1;
}

const AVFrame* DecoderCursor::FrameAt(const movieindex::Index& index, std::size_t position) {
  if (position >= index.samples.size()) return nullptr;
  const int64_t target = index.samples[position].pts;
  if (hasCurrent_ && current_->best_effort_timestamp == target) return current_.get();
  target_ = target;
  if (NeedsSeek(index, position)) SeekToKeyframe(index, movieindex::KeyframeAtOrBefore(index, position));
  for (int retries = 0;;) {
    if (!hasPending_) {
      if (!DecodeNext(pending_.get())) return hasCurrent_ ? current_.get() : nullptr;
      hasPending_ = true;
    }
    if (pending_->best_effort_timestamp > target && !hasCurrent_ && seekPosition_ != INT64_MIN &&
        target > index.samples.front().pts) {
      // The first frame after a seek lies beyond the target: the demuxer landed late. Try an
      // earlier keyframe, in the end the start of the file.
      std::optional<std::size_t> earlier;
      if (retries++ < kSeekRetries && seekKey_ && *seekKey_ > 0)
        earlier = movieindex::KeyframeAtOrBefore(index, *seekKey_ - 1);
      SeekToKeyframe(index, earlier);
      continue;
    }
    if (pending_->best_effort_timestamp > target && hasCurrent_) return current_.get();
    // Taken when at or before the target, or when nothing at or before it decodes.
    std::swap(current_, pending_);
    hasCurrent_ = true;
    hasPending_ = false;
    if (current_->best_effort_timestamp >= target) return current_.get();
  }
}

bool DecoderCursor::DecodeNext(AVFrame* frame) {
  for (int errors = 0; errors < kErrorsInARow;) {
    if (hangsForTesting_ && HoldDecodeForTesting()) return false;
    int received = avcodec_receive_frame(codec_.get(), frame);
    NoteDecodeCallReturned();
    if (received >= 0) {
      if (frame->best_effort_timestamp == AV_NOPTS_VALUE) frame->best_effort_timestamp = frame->pts;
      NameColourTags(*frame);
      framesDecoded.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) {
      ++errors;  // that frame is lost; the next may decode
      continue;
    }
    if (draining_) return false;
    if (!FeedDecoder()) ++errors;
  }
  return false;
}

bool DecoderCursor::FeedDecoder() {
  if (!heldPacket_) {
    for (;;) {
      int read = av_read_frame(input_.get(), packet_.get());
      NoteDecodeCallReturned();
      if (read < 0) {
        draining_ = true;  // end of file or a cut: take the frames the decoder still holds
        return avcodec_send_packet(codec_.get(), nullptr) >= 0;
      }
      if (packet_->stream_index == stream_) break;
      av_packet_unref(packet_.get());
    }
  }
  // On the way to the target, a picture before it that no other picture refers to is never
  // shown: the decoder may skip it.
  const int64_t pts = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
  codec_->skip_frame = pts != AV_NOPTS_VALUE && pts < target_ ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
  int sent = avcodec_send_packet(codec_.get(), packet_.get());
  NoteDecodeCallReturned();
  heldPacket_ = sent == AVERROR(EAGAIN);
  if (!heldPacket_) av_packet_unref(packet_.get());
  return sent >= 0 || heldPacket_;
}

}  // namespace platform
