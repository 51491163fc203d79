#include "platform/media/movie_frames.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/media/decode_runner.h"
#include "platform/media/frame_bytes.h"
#include "platform/media/frame_service.h"
#include "platform/media/movie.h"

namespace platform {
namespace {

std::atomic<uint64_t> madeTaken{0};

}  // namespace

uint64_t MadeFramesTaken() { return madeTaken.load(std::memory_order_relaxed); }

std::size_t MadeFrameBytes() { return MadeFrames::AllBytes(); }

int DecoderThreadCount() {
  static const int threads = std::clamp(CoresAvailable(), 1, 4);
  return threads;
}

void ReleaseIdleMovieFrames() { FrameService::Get().ReleaseAllNow(); }

void FinishDecodingAhead() { FrameService::Get().FinishQueued(); }

int OpenMovieDecoders() { return FrameService::Get().pool.OpenCount(); }

std::size_t KeptMovieFrames() { return FrameService::Get().cache.FrameCount(); }

std::size_t KeptMovieFrameBytes() { return FrameService::Get().cache.ByteCount(); }

std::size_t MovieFrameBudget() { return FrameBudget(); }

void NoteProgramKeptPictureBytes(std::size_t bytes) { SetKeptBytesBesideFrames(bytes); }

std::size_t HeldMovieFrameBytes() { return DecoderBufferBytesInUse(); }

int MoviesKeptAtOnce() { return kDecoders; }

std::shared_ptr<MovieFrames> MovieFrames::Make(VideoSource source, std::shared_ptr<const KeptFile> file) {
  return std::shared_ptr<MovieFrames>(new MovieFrames(std::move(source), std::move(file)));
}

MovieFrames::MovieFrames(VideoSource source, std::shared_ptr<const KeptFile> file)
    : source_(std::move(source)),
      frameBytes_(FrameBytes(source_.parameters->width, source_.parameters->height, source_.parameters->format)),
      file_(std::move(file)) {}

// Each frame thread keeps frames of its own (the one it decodes, and the references it last saw):
// a movie has frame threads when one a core lets the decoders of every clip waiting for its turn
// keep their reference frames within the budget, so that a clip of large frames is decoded once.
// Larger frames decode on slice threads, which share the frame (and on one thread where the
// stream has no slices or wavefronts to share). While an output is written, its encoder keeps the
// cores busy: there larger frames decode on one thread, as fast in all and with fewer frames held.
DecoderThreads MovieFrames::ThreadsFitting(std::size_t frameBytes) {
  const std::size_t framesADecoderMayHold = FrameBudget() / (std::size_t(kDecoders) * std::max<std::size_t>(frameBytes, 1));
  const int spare = int(std::min<std::size_t>(framesADecoderMayHold, 64)) - kReferenceFramesHeld;
  if (spare >= DecoderThreadCount()) return {DecoderThreadCount(), true};
  return EncoderWriting() ? kThreadOfItsOwn : DecoderThreads{DecoderThreadCount(), false};
}

int MovieFrames::FramesKeptAhead() const {
  return std::clamp(FrameService::Get().cache.FramesPerMovie() - 1, 0, kDecodeAhead);
}

std::shared_ptr<const KeptFile> MovieFrames::File() {
  std::lock_guard lock(fileMutex_);
  return file_;
}

void MovieFrames::LetGoOfFile() {
  {
    std::lock_guard lock(fileMutex_);
    file_.reset();
  }
  FrameService::Get().pool.Forget(this);  // its decoders hold the file too
}

MovieFrames::~MovieFrames() {
  FrameService& service = FrameService::Get();
  service.cache.Forget(this);
  service.pool.Forget(this);
  service.ForgetUse(this);
}

bool MovieFrames::FrameAt(std::size_t position, AVFrame* out) {
  // A damaged movie's reads give nothing at once, never waiting on its decoders.
  if (position >= source_.index.samples.size() || guard_.Damaged()) return false;
  asked_.store(position);
  FrameService& service = FrameService::Get();
  FrameService::Reading reading(service);
  const bool found = service.cache.Find(this, position, out) || DecodeForReader(position, out);
  if (guard_.Damaged()) return false;
  const auto role = service.NoteReader(this);
  if (found) service.cache.NoteRead(this, position, role.alone);
  service.MakeRoom(this, 0, true);
  // Only as many as the cache keeps beside the one read: more would push that one out. The
  // outgoing clip of a crossfade of large frames stops soon, and what it decoded ahead would wait
  // for its next turn in the budget: it goes one ahead. The incoming clip plays on: it goes as
  // far ahead as a clip playing alone, so that its reads do not wait for its decoder.
  const bool outgoing = !role.alone && !role.incoming && !ThreadsFitting(frameBytes_).frames;
  const int ahead = outgoing ? std::min(kOutgoingAhead, FramesKeptAhead()) : FramesKeptAhead();
  if (ahead > 0 && position + 1 < source_.index.samples.size())
    service.DecodeAhead(shared_from_this(), position, ahead);
  return found;
}

void MovieFrames::Prepare(std::size_t position, int count) {
  FrameService& service = FrameService::Get();
  if (position >= source_.index.samples.size() || guard_.Damaged()) return;
  service.NoteUse(this);
  // A turn going on from kept frames needs nothing.
  if (service.cache.Has(this, position)) return;
  service.Prepare(shared_from_this(), position, std::clamp(count, 1, kPreparedFrames), asked_.load());
}

void MovieFrames::PrepareMade(std::size_t position, int count, const MadePlan& plan) {
  if (position >= source_.index.samples.size() || count < 1 || plan.width < 1 || plan.height < 1 ||
      RgbPicturesForTesting() || guard_.Damaged())
    return;
  if (!MakesAhead()) return Prepare(position, count);
  FrameService& service = FrameService::Get();
  service.NoteUse(this);
  const int most = int(MadeFrames::kMostPictures);
  service.PrepareMade(shared_from_this(), position, std::min(count, most), asked_.load(), taken_.load(), plan);
}

// Turns made ahead hold a decoder each at once, each worker's: for frames so large that their
// references would not fit the most the budget gives, turns are prepared as usual instead.
bool MovieFrames::MakesAhead() const {
  return frameBytes_ * kReferenceFramesHeld * std::size_t(kWorkers) <= MostFrameBudget();
}

MadePictures MovieFrames::TakeMade(std::size_t position, int width, int height) {
  if (guard_.Damaged()) return {};
  FrameService& service = FrameService::Get();
  FrameService::Reading reading(service);
  // A making stalled in a decode makes nothing more: the read stops waiting for it.
  MadePictures made = made_.Take(position, width, height, [this] { return guard_.GivenUp(); }, DecodeStallCheck());
  if (guard_.Damaged()) {
    service.ReapLostWorkers();
    return {};
  }
  if (made.plain || made.part) {
    taken_.fetch_add(1);
    madeTaken.fetch_add(1, std::memory_order_relaxed);
    service.NoteReader(this);
  }
  return made;
}

void MovieFrames::MakeRange(std::size_t first, int count, std::size_t whileAsked, uint64_t whileTaken,
                             const MadePlan& plan, CachedFrameScaler& scaler) {
  FrameService& service = FrameService::Get();
  std::unique_lock<std::timed_mutex> one;
  if (!LockDecoding(makeMutex_, one)) return;
  // A turn that began before its making did reads its frames itself.
  if (taken_.load() != whileTaken) return;
  const std::optional<std::size_t> key = KeyframeAfterRange(first, count);
  const std::size_t end = key ? *key : std::min(source_.index.samples.size(), first + std::size_t(count));
  MadeFrames::Making making(made_, first, end);
  ff::Frame frame = ff::MakeFrame();
  if (!frame) return;
  PictureMakers makers{scaler, {}, {}};
  for (std::size_t next = first; next < end && !service.Releasing(); ++next) {
    if (made_.Has(next)) {
      if (!making.Made(next, {})) return;
      continue;
    }
    {
      std::unique_lock<std::timed_mutex> lock;
      if (!LockDecoding(decodeMutex_, lock) || asked_.load() != whileAsked) return;
      if (!service.cache.Find(this, next, frame.get()) && !Decode(next, frame.get(), kThreadOfItsOwn)) return;
    }
    // Made, the frame at its own size is not read again: its bytes go back now.
    service.cache.NoteReadBefore(this, next + 1);
    while (service.cache.DropDone()) {
    }
    MadePictures made = MadeFramePictures(*frame, plan, next - first, makers);
    av_frame_unref(frame.get());
    const std::size_t bytes = MadeBytes(made);
    if (!bytes || !service.MakeRoom(this, bytes, true, true) || !making.Made(next, std::move(made))) return;
  }
  if (key) service.pool.Forget(this);
}

// The keyframe after the `count` samples from `first`, when a making can go on to it: the decoder
// then goes back at once, as the next turn's starts there without decoding a frame twice, and only
// the turns being made hold decoders.
std::optional<std::size_t> MovieFrames::KeyframeAfterRange(std::size_t first, int count) const {
  const auto& index = source_.index;
  const std::size_t end = first + std::size_t(count);
  if (count < 1 || end >= index.samples.size()) return std::nullopt;
  auto key = movieindex::FirstKeyframeAfterPts(index, index.samples[end - 1].pts);
  if (!key || *key - first > MadeFrames::kMostPictures) return std::nullopt;
  return key;
}

void MovieFrames::ReadUpTo(std::size_t position) {
  FrameService& service = FrameService::Get();
  // Decoding ahead of the last read stops: the movie waits for its next turn.
  asked_.store(std::numeric_limits<std::size_t>::max());
  service.cache.NoteReadBefore(this, position + 1);
  service.NoteOutOfPlay(this);
}

void MovieFrames::DecodeRange(std::size_t first, int count, std::size_t whileAsked) {
  FrameService& service = FrameService::Get();
  const std::size_t end = std::min(source_.index.samples.size(), first + std::size_t(count));
  // Where the budget holds fewer frames than every kept movie's references, a frame decoded ahead
  // in place of one given back grows the decoders past it, and a waiting clip loses its decoder:
  // decoding ahead then waits for a read to make room.
  const bool dropDone = FrameBudget() >= frameBytes_ * kFramesForEveryMovie;
  for (std::size_t next = first; next < end; ++next) {
    if (asked_.load() != whileAsked) return;
    std::unique_lock<std::timed_mutex> lock;
    if (!LockDecoding(decodeMutex_, lock)) return;
    // A read that came while this waited for the decoder may have taken and given back this very
    // frame: decoding it again would seek back.
    if (asked_.load() != whileAsked) return;
    if (service.cache.Has(this, next)) continue;
    // Frames decoded ahead never push out what another movie keeps; a decoder opened for them
    // takes room for its references too.
    const std::size_t frames = service.pool.Holds(this) ? kFramesOfRoomAhead : kFramesOfRoomAhead + kReferenceFramesHeld;
    if (!service.MakeRoom(this, frameBytes_ * frames, false, dropDone) || !Decode(next, nullptr, ThreadsFitting(frameBytes_)))
      return;
  }
}

bool MovieFrames::LockDecoding(std::timed_mutex& mutex, std::unique_lock<std::timed_mutex>& lock) {
  if (guard_.Lock(mutex, lock)) return true;
  FrameService::Get().ReapLostWorkers();
  return false;
}

// A worker may be decoding this very sample: the read waits for it rather than decode it again.
// Its own decode runs on its runner, so that one stalled in FFmpeg never holds the reader.
bool MovieFrames::DecodeForReader(std::size_t position, AVFrame* out) {
  std::unique_lock<std::timed_mutex> lock;
  if (!LockDecoding(decodeMutex_, lock)) return false;
  if (FrameService::Get().cache.Find(this, position, out)) return true;
  const DecoderThreads threads = ThreadsFitting(frameBytes_);
  const auto decoded = RunDecodeOffThread(
      [self = shared_from_this(), position, threads](AVFrame* frame) { return self->Decode(position, frame, threads); },
      guard_.Watch(), out);
  if (decoded) return *decoded;
  guard_.MarkDamaged();  // before the decoder's lock goes: nobody decodes this movie again
  FrameService::Get().ReapLostWorkers();
  return false;
}

bool MovieFrames::Decode(std::size_t position, AVFrame* out, DecoderThreads threads) {
  DecodeWatch::Watching watching(guard_.Watch());
  FrameService& service = FrameService::Get();
  auto cursor = service.pool.Take(this, source_.index.samples[position].pts);
  if (!cursor) {
    // A read makes room before its decoder opens, not after: a movie waiting for its turn gives
    // back its decoder before this one holds frames beside it.
    if (out) service.MakeRoom(this, frameBytes_, true);
    service.MakeDecoderPlace(this);
    service.pool.Reserve();
    cursor = DecoderCursor::Open(source_.path, File(), {}, *source_.parameters, source_.timeBase, source_.stream,
                                 threads);
    if (!cursor) {
      service.pool.Give(this, nullptr);
      return false;
    }
  }
  const AVFrame* frame = cursor->FrameAt(source_.index, position);
  // A decode that came back after its movie was given up for it keeps nothing.
  if (guard_.Damaged()) {
    cursor.reset();
    frame = nullptr;
  }
  bool found = frame != nullptr;
  if (frame) {
    service.KeepFrame(this, position, *frame);
    if (out) {
      av_frame_unref(out);
      found = av_frame_ref(out, frame) >= 0;
    }
  }
  // A decoder that was busy while the movie let go of its file closes instead of holding it.
  if (cursor && cursor->ReadsKeptFile() && !File()) cursor.reset();
  service.pool.Give(this, std::move(cursor));
  return found;
}

}  // namespace platform
