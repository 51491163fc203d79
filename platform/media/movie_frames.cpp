#include "platform/media/movie_frames.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "platform/media/decoder_buffers.h"
#include "platform/media/decoder_pool.h"
#include "platform/media/frame_bytes.h"
#include "platform/media/frame_cache.h"
#include "platform/media/movie.h"

namespace platform {
namespace {

// Enough decoders for the incoming and the outgoing clip and a few clips in between, whose
// fade frames wait in the cache for their next turn.
constexpr int kDecoders = 5;
constexpr int kDecodersPerMovie = 2;  // a clip crossfading into itself reads two places at once
// A crossfade's outgoing frames plus the samples decoded ahead of them; in bytes, sixteen 4K
// frames of 4:2:0, so that larger frames are kept fewer and the largest not at all.
constexpr int kFramesKeptPerMovie = 16;
constexpr std::size_t kFrameBytesKeptPerMovie = std::size_t(192) << 20;
constexpr int kDecodeAhead = 4;
// What idle decoders may hold together: each about its frames in flight and its own two.
constexpr std::size_t kIdleDecoderBytes = std::size_t(768) << 20;
constexpr int kFramesHeldByADecoder = 3;
// Each frame thread decodes into a frame of its own: a movie of giant frames gets fewer threads.
constexpr std::size_t kFrameThreadBytes = std::size_t(512) << 20;
// A clip's next turn, prepared while another clip plays: its first sample and at most a few
// after it, no more than decoding ahead would keep.
constexpr int kPreparedFrames = kDecodeAhead + 1;
constexpr int kWorkers = 3;  // the incoming and the outgoing clip, and the next turn's
constexpr auto kIdleAfter = std::chrono::seconds(2);

// The pool, the cache and the workers that decode ahead. Never destroyed: workers may still
// hold a movie's frames while the program exits.
class FrameService {
public:
  static FrameService& Get() {
    static FrameService* service = new FrameService;
    return *service;
  }

  // Decodes the `count` samples after `position`, as long as the owner asks for no other sample.
  void DecodeAhead(const std::shared_ptr<MovieFrames>& frames, std::size_t position, int count) {
    Queue({frames.get(), frames, position + 1, count, position, JobKind::kAhead});
  }

  // Decodes the samples from `position` on for a turn that starts there soon, unless the owner
  // is read before: then the turn began and reads its frames itself.
  void Prepare(const std::shared_ptr<MovieFrames>& frames, std::size_t position, int count, std::size_t asked) {
    Queue({frames.get(), frames, position, count, asked, JobKind::kPrepare});
  }

  // Marks a read from its start to its end.
  class Reading {
  public:
    explicit Reading(FrameService& service) : service_(service) {
      ++service_.readsRunning_;
      service_.NoteRead();
    }
    ~Reading() {
      service_.NoteRead();
      --service_.readsRunning_;
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

  private:
    FrameService& service_;
  };

  DecoderPool pool{kDecoders, kDecodersPerMovie, kIdleDecoderBytes};
  FrameCache cache{kDecoders, kFramesKeptPerMovie, kFrameBytesKeptPerMovie};

private:
  enum class JobKind { kAhead, kPrepare };
  struct Job {
    const void* key;
    std::weak_ptr<MovieFrames> frames;
    std::size_t first;
    int count;
    std::size_t whileAsked;
    JobKind kind;
  };

  // A movie has at most one job of each kind queued: a newer one takes its place.
  void Queue(Job job) {
    std::lock_guard lock(mutex_);
    if (workers_.empty()) {
      for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Work(); });
    }
    auto queued = std::find_if(jobs_.begin(), jobs_.end(),
                               [&job](const Job& other) { return other.key == job.key && other.kind == job.kind; });
    if (queued != jobs_.end()) *queued = std::move(job);
    else jobs_.push_back(std::move(job));
    wake_.notify_one();
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!wake_.wait_for(lock, kIdleAfter / 2, [this] { return !jobs_.empty(); })) {
        // Only once no movie at all was read for a while: during a render a clip's next turn
        // may come late on a busy machine, and the pool's bound already holds.
        // A read still decoding (a long catch-up after a seek) is no idle time.
        const auto now = FrameCache::Clock::now();
        if (readsRunning_.load() == 0 &&
            now - FrameCache::Clock::time_point(FrameCache::Clock::duration(lastRead_.load())) > kIdleAfter) {
          lock.unlock();
          ReleaseIdle(now);
          lock.lock();
        }
        continue;
      }
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
      lock.unlock();
      if (auto frames = job.frames.lock()) frames->DecodeRange(job.first, job.count, job.whileAsked);
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

public:
  void ReleaseIdle(FrameCache::Clock::time_point before) {
    cache.DropUnusedSince(before);
    pool.CloseUnusedSince(before);
    if (pool.OpenCount() == 0 && cache.FrameCount() == 0) {
      ReleaseSharedDecoderBuffers();
      malloc_trim(0);  // the frames' memory goes back to the system, not just to the heap
    }
  }

  // Drops the work queued ahead and waits for the work running, then gives back everything.
  void ReleaseAllNow() {
    {
      std::unique_lock lock(mutex_);
      jobs_.clear();
      done_.wait(lock, [this] { return running_ == 0; });
    }
    ReleaseIdle(FrameCache::Clock::time_point::max());
  }

private:
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  void NoteRead() { lastRead_.store(FrameCache::Clock::now().time_since_epoch().count()); }

  std::atomic<FrameCache::Clock::rep> lastRead_{0};
  std::atomic<int> readsRunning_{0};
  std::deque<Job> jobs_;
  int running_ = 0;
  std::vector<std::thread> workers_;
};

int CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

int DecoderThreadCount() {
  static const int threads = std::clamp(CoresAvailable(), 1, 4);
  return threads;
}

void ReleaseIdleMovieFrames() { FrameService::Get().ReleaseAllNow(); }

int OpenMovieDecoders() { return FrameService::Get().pool.OpenCount(); }

std::size_t KeptMovieFrames() { return FrameService::Get().cache.FrameCount(); }

std::size_t KeptMovieFrameBytes() { return FrameService::Get().cache.ByteCount(); }

std::size_t MovieFrameBytesKeptAtMost() { return kFrameBytesKeptPerMovie; }

int MoviesKeptAtOnce() { return kDecoders; }

std::shared_ptr<MovieFrames> MovieFrames::Make(VideoSource source, std::shared_ptr<const KeptFile> file) {
  return std::shared_ptr<MovieFrames>(new MovieFrames(std::move(source), std::move(file)));
}

MovieFrames::MovieFrames(VideoSource source, std::shared_ptr<const KeptFile> file)
    : source_(std::move(source)),
      frameBytes_(FrameBytes(source_.parameters->width, source_.parameters->height, source_.parameters->format)),
      threads_(std::clamp(int(kFrameThreadBytes / std::max<std::size_t>(frameBytes_, 1)), 1, DecoderThreadCount())),
      file_(std::move(file)) {}

int MovieFrames::FramesKeptAhead() const {
  return std::clamp(FrameService::Get().cache.FramesFitting(frameBytes_) - 1, 0, kDecodeAhead);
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
}

bool MovieFrames::FrameAt(std::size_t position, AVFrame* out) {
  if (position >= source_.index.samples.size()) return false;
  asked_.store(position);
  FrameService& service = FrameService::Get();
  FrameService::Reading reading(service);
  bool found = service.cache.Find(this, position, out);
  if (!found) {
    // A worker may be decoding this very sample: wait for it rather than decode it again.
    std::lock_guard lock(decodeMutex_);
    found = service.cache.Find(this, position, out) || Decode(position, out);
  }
  // Only as many as the cache keeps beside the one read: more would push that one out.
  const int ahead = FramesKeptAhead();
  if (ahead > 0 && position + 1 < source_.index.samples.size())
    service.DecodeAhead(shared_from_this(), position, ahead);
  return found;
}

void MovieFrames::Prepare(std::size_t position, int count) {
  FrameService& service = FrameService::Get();
  // A turn going on from kept frames needs nothing, and frames the cache cannot keep are no help.
  const int fitting = std::min(kPreparedFrames, service.cache.FramesFitting(frameBytes_));
  if (position >= source_.index.samples.size() || fitting < 1 || service.cache.Has(this, position)) return;
  service.Prepare(shared_from_this(), position, std::clamp(count, 1, fitting), asked_.load());
}

void MovieFrames::DecodeRange(std::size_t first, int count, std::size_t whileAsked) {
  FrameService& service = FrameService::Get();
  FrameService::Reading reading(service);
  const std::size_t end = std::min(source_.index.samples.size(), first + std::size_t(count));
  for (std::size_t next = first; next < end; ++next) {
    if (asked_.load() != whileAsked) return;
    std::lock_guard lock(decodeMutex_);
    if (!service.cache.Has(this, next) && !Decode(next, nullptr)) return;
  }
}

bool MovieFrames::Decode(std::size_t position, AVFrame* out) {
  FrameService& service = FrameService::Get();
  auto cursor = service.pool.Take(this, source_.index.samples[position].pts);
  if (!cursor) {
    service.pool.Reserve();
    cursor = DecoderCursor::Open(source_.path, File(), {}, *source_.parameters, source_.timeBase, source_.stream,
                                 threads_);
    if (!cursor) {
      service.pool.Give(this, nullptr);
      return false;
    }
  }
  const AVFrame* frame = cursor->FrameAt(source_.index, position);
  bool found = frame != nullptr;
  if (frame) {
    service.cache.Put(this, position, *frame);
    if (out) {
      av_frame_unref(out);
      found = av_frame_ref(out, frame) >= 0;
    }
  }
  // A decoder that was busy while the movie let go of its file closes instead of holding it.
  if (cursor->ReadsKeptFile() && !File()) cursor.reset();
  service.pool.Give(this, std::move(cursor), frameBytes_ * std::size_t(kFramesHeldByADecoder + threads_));
  return found;
}

}  // namespace platform
