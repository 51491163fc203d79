#pragma once
// The movies' shared reading machinery: the decoder pool, the frame cache, the one account of
// what they hold, and the worker threads that decode ahead and make turns. Platform-internal:
// only movie_frames.cpp includes it.
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/media/decode_watch.h"
#include "platform/media/decoder_buffers.h"
#include "platform/media/decoder_pool.h"
#include "platform/media/frame_budget.h"
#include "platform/media/frame_cache.h"
#include "platform/media/movie_frames.h"

namespace platform {
// Enough decoders for the incoming and the outgoing clip and a few clips in between, whose
// fade frames wait in the cache for their next turn.
inline constexpr int kDecoders = 5;
inline constexpr int kDecodersPerMovie = 2;  // a clip crossfading into itself reads two places at once
// A crossfade's outgoing frames plus the samples decoded ahead of them; their bytes come out of
// the one frame budget.
inline constexpr int kFramesKeptPerMovie = 16;
inline constexpr int kDecodeAhead = 4;
inline constexpr int kOutgoingAhead = 1;
// The frames a decoder holds besides its threads' own: references and pictures waiting to be shown.
inline constexpr int kReferenceFramesHeld = 6;
inline constexpr std::size_t kFramesForEveryMovie = std::size_t(kDecoders) * kReferenceFramesHeld;
// Decoding ahead goes on only while a frame's bytes, twice over, fit the budget: a decoder taking
// a frame may hold one more.
inline constexpr std::size_t kFramesOfRoomAhead = 2;
// A clip's next turn, prepared while another clip plays: its first sample and at most a few
// after it, no more than decoding ahead would keep.
inline constexpr int kPreparedFrames = kDecodeAhead + 1;
// The incoming and the outgoing clip, and the turns made ahead of the clips waiting for theirs.
inline constexpr int kWorkers = 4;
// A turn made ahead decodes on one thread: the workers making turns of several clips keep the
// cores busy, and one thread costs the least time a frame (slices of large frames cost more).
inline constexpr DecoderThreads kThreadOfItsOwn{1, false};
inline constexpr auto kIdleAfter = std::chrono::seconds(2);


// What the layer holds in one account: its frame store (the decoders' frames wherever they are
// kept, and every frame plane it makes: pictures made ahead, scaled, converted or mixed, and
// those the program keeps for later turns), and the 32-bit pictures made ahead or kept.
inline std::size_t HeldBytes() { return DecoderBufferBytesInUse() + BytesBesideFrames(); }

// The frames' memory goes back to the system, not just to the heap: by one thread at a time, as
// idle workers may release at once. Under the sanitizer the heap is its own, and the system
// allocator's, never set up, would crash.
inline void TrimHeap() {
#if !defined(__SANITIZE_ADDRESS__)
  static std::mutex trimming;
  std::lock_guard lock(trimming);
  malloc_trim(0);
#endif
}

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

  // Decodes the samples from `position` on and makes them as `plan` draws them, unless the owner
  // is read before.
  void PrepareMade(const std::shared_ptr<MovieFrames>& frames, std::size_t position, int count, std::size_t asked,
                     uint64_t taken, const MadePlan& plan) {
    {
      std::lock_guard lock(useMutex_);
      std::erase_if(keepingMade_, [&frames](const std::weak_ptr<MovieFrames>& movie) {
        auto held = movie.lock();
        return !held || held == frames;
      });
      keepingMade_.push_back(frames);
    }
    Queue({frames.get(), frames, position, count, asked, JobKind::kMade, plan, taken});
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

  DecoderPool pool{kDecoders, kDecodersPerMovie};
  FrameCache cache{kDecoders, kFramesKeptPerMovie};

  struct ReadRole {
    bool alone = false;     // the movie read before was this one
    bool incoming = false;  // of the two in play, this one came in play last
  };
  // A read of the owner's frames: it is in play, with the movie read before it (a crossfade's
  // other clip), and is the most recently used.
  ReadRole NoteReader(const void* owner) {
    std::lock_guard lock(useMutex_);
    const bool alone = lastReader_ == owner;
    lastReader_ = owner;
    if (inPlay_[0] != owner && inPlay_[1] != owner) incoming_ = owner;
    if (inPlay_[0] != owner) {
      inPlay_[1] = inPlay_[0];
      inPlay_[0] = owner;
    }
    NoteUseLocked(owner);
    return {alone, incoming_ == owner};
  }
  // The owner's next turn is prepared: it counts as used now.
  void NoteUse(const void* owner) {
    std::lock_guard lock(useMutex_);
    NoteUseLocked(owner);
  }
  // The owner's reader keeps what it read: it gives back like a movie waiting for its turn.
  void NoteOutOfPlay(const void* owner) {
    std::lock_guard lock(useMutex_);
    for (auto& playing : inPlay_)
      if (playing == owner) playing = nullptr;
  }
  void ForgetUse(const void* owner) {
    std::lock_guard lock(useMutex_);
    std::erase_if(uses_, [owner](const Use& use) { return use.owner == owner; });
    for (auto& playing : inPlay_)
      if (playing == owner) playing = nullptr;
    if (lastReader_ == owner) lastReader_ = nullptr;
    if (incoming_ == owner) incoming_ = nullptr;
  }

  // Whether `wanted` more bytes of frames fit the budget, once the frames that will not be read
  // again are given back. When `giveBack`, what movies keep is given back until they do: all of
  // the least recently used movie that is not in play and not `reader`, then the spare decoders
  // of a movie with two, then (for the frames a read has just taken, `wanted` 0) the oldest
  // frames the movies in play have read, never their newest.
  bool MakeRoom(const void* reader, std::size_t wanted, bool giveBack, bool dropDone = true) {
    for (;;) {
      if (HeldBytes() + wanted <= FrameBudget()) return true;
      if (dropDone && cache.DropDone()) continue;
      if (!giveBack) return false;
      if (const void* owner = LeastRecentlyUsedOther(reader)) {
        ForgetMadeOf(owner);
        cache.Forget(owner);
        pool.Forget(owner);
        ForgetUse(owner);
      } else if (!pool.CloseSpare() && !(wanted == 0 && DropOldestInPlay(reader))) {
        return false;
      }
    }
  }

  // Keeps a decoded frame. A movie new to a full cache takes the place of the least recently
  // used movie neither in play nor `owner`, as room is given back.
  void KeepFrame(const void* owner, std::size_t position, const AVFrame& frame) {
    if (cache.NeedsPlaceFor(owner))
      if (const void* other = LeastRecentlyUsedOf(cache.Owners(), owner)) cache.Forget(other);
    cache.Put(owner, position, frame);
  }

  // A place for one more decoder, given back in the same order as room: a spare decoder of a
  // movie with two, then the decoder of the least recently used movie neither in play nor
  // `reader`; only when every idle decoder is in play does the pool close its oldest.
  void MakeDecoderPlace(const void* reader) {
    while (pool.Full()) {
      if (pool.CloseSpare()) continue;
      const void* owner = LeastRecentlyUsedOf(pool.Owners(), reader);
      if (!owner) return;
      pool.Forget(owner);
    }
  }

private:
  enum class JobKind { kAhead, kPrepare, kMade };
  struct Job {
    const void* key;
    std::weak_ptr<MovieFrames> frames;
    std::size_t first;
    int count;
    std::size_t whileAsked;
    JobKind kind;
    MadePlan plan = {};       // of the pictures made
    uint64_t whileTaken = 0;  // the pictures made and taken when the job was asked for
  };

  // A job running on a worker.
  struct Busy {
    MovieFrames* frames;  // kept by the worker while the entry lives
    int worker;
    bool lost = false;  // left behind in a stalled decode, and replaced
  };

  // A movie has at most one job of each kind queued: a newer one takes its place.
  void Queue(Job job) {
    std::lock_guard lock(mutex_);
    if (workers_.empty()) {
      workers_.resize(kWorkers);
      for (int i = 0; i < kWorkers; ++i) StartWorkerLocked(i);
    }
    ReapLocked();
    auto queued = std::find_if(jobs_.begin(), jobs_.end(),
                               [&job](const Job& other) { return other.key == job.key && other.kind == job.kind; });
    if (queued != jobs_.end()) *queued = std::move(job);
    else jobs_.push_back(std::move(job));
    wake_.notify_one();
  }

  // A job that fails (no memory for a frame or a picture) only ends early: a turn not made is
  // read in turn, and a frame not decoded ahead is decoded when read.
  static void Run(const Job& job, MovieFrames& frames, CachedFrameScaler& scaler) {
    try {
      if (job.kind == JobKind::kMade)
        frames.MakeRange(job.first, job.count, job.whileAsked, job.whileTaken, job.plan, scaler);
      else
        frames.DecodeRange(job.first, job.count, job.whileAsked);
    } catch (...) {
    }
  }

  // Under mutex_. Without a thread the service goes on with fewer workers.
  void StartWorkerLocked(int slot) {
    try {
      workers_[std::size_t(slot)] = std::thread([this, slot] { Work(slot); });
    } catch (const std::system_error&) {
    }
  }

  // Under mutex_: a job whose movie's decode stalled leaves its worker behind, and a new worker
  // takes its place. Nothing waits for the one left behind from then on.
  void ReapLocked() {
    for (Busy& busy : busy_) {
      if (busy.lost || !busy.frames->GivenUp()) continue;
      busy.lost = true;
      NoteDecodeThreadLeft();
      EndReadLocked();
      if (workers_[std::size_t(busy.worker)].joinable()) workers_[std::size_t(busy.worker)].detach();
      StartWorkerLocked(busy.worker);
      if (--running_ == 0) done_.notify_all();
    }
  }

  // Under mutex_: a worker's job counts as a read from its start to its end.
  void BeginReadLocked() {
    ++readsRunning_;
    NoteRead();
  }
  void EndReadLocked() {
    NoteRead();
    --readsRunning_;
  }

  // Runs the job; false when its worker was left behind meanwhile.
  bool RunBusy(const Job& job, CachedFrameScaler& scaler, std::unique_lock<std::mutex>& lock, int slot) {
    std::shared_ptr<MovieFrames> frames = job.frames.lock();
    if (!frames) return true;
    auto busy = busy_.insert(busy_.end(), Busy{frames.get(), slot});
    ++running_;
    BeginReadLocked();
    lock.unlock();
    Run(job, *frames, scaler);
    lock.lock();
    const bool lost = busy->lost;
    busy_.erase(busy);
    if (lost) {
      NoteDecodeThreadBack();
    } else {
      EndReadLocked();
      if (--running_ == 0) done_.notify_all();
    }
    // The movie's last owner may be this job: it goes outside the lock.
    lock.unlock();
    frames.reset();
    lock.lock();
    return !lost;
  }

  void Work(int slot) {
    // The scaler of this worker's makings, however many movies it makes turns of (a scaler of
    // large frames runs threads and holds buffers of its own): given back when the worker idles.
    auto scaler = std::make_unique<CachedFrameScaler>();
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!wake_.wait_for(lock, kIdleAfter / 2, [this] { return !jobs_.empty(); })) {
        scaler = std::make_unique<CachedFrameScaler>();
        ReapLocked();
        // Only once no movie at all was read for a while: during a render a clip's next turn
        // may come late on a busy machine, and the pool's bound already holds.
        // A read still decoding (a long catch-up after a seek) is no idle time.
        const auto now = FrameCache::Clock::now();
        if (readsRunning_.load() == 0 &&
            now - FrameCache::Clock::time_point(FrameCache::Clock::duration(lastRead_.load())) > kIdleAfter) {
          // Counted as running: a render's end waits until the decoders this closes are closed,
          // with the files they read.
          ++running_;
          lock.unlock();
          ReleaseIdle(now);
          lock.lock();
          if (--running_ == 0) done_.notify_all();
        }
        continue;
      }
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      if (!RunBusy(job, *scaler, lock, slot)) return;
    }
  }

public:
  void ReleaseIdle(FrameCache::Clock::time_point before) {
    // The list stays: a making that registered just now is still found by the next give-back.
    std::vector<std::shared_ptr<MovieFrames>> keeping;
    {
      std::lock_guard lock(useMutex_);
      std::erase_if(keepingMade_, [](const std::weak_ptr<MovieFrames>& movie) { return movie.expired(); });
      for (const auto& movie : keepingMade_)
        if (auto held = movie.lock()) keeping.push_back(std::move(held));
    }
    for (const auto& movie : keeping) movie->ForgetMade();
    keeping.clear();
    ReleaseIdlePictureMakers();
    cache.DropUnusedSince(before);
    pool.CloseUnusedSince(before);
    if (pool.OpenCount() == 0 && cache.FrameCount() == 0) {
      ReleaseSharedDecoderBuffers();
      TrimHeap();
    }
  }

  // Waits until no decoding ahead is queued or running, but for a stalled decode.
  void FinishQueued() {
    std::unique_lock lock(mutex_);
    while (!done_.wait_for(lock, DecodeStallCheck(), [this] { return jobs_.empty() && running_ == 0; }))
      ReapLocked();
  }

  // The workers left in a decode of a movie now damaged are replaced.
  void ReapLostWorkers() {
    std::lock_guard lock(mutex_);
    ReapLocked();
  }

  // Drops the work queued ahead and waits for the work running, then gives back everything.
  void ReleaseAllNow() {
    {
      std::unique_lock lock(mutex_);
      jobs_.clear();
      ++releasing_;  // a turn being made stops at its next frame
      while (!done_.wait_for(lock, DecodeStallCheck(), [this] { return running_ == 0; })) ReapLocked();
      --releasing_;
    }
    ReleaseIdle(FrameCache::Clock::time_point::max());
  }
  bool Releasing() const { return releasing_.load() > 0; }

private:
  struct Use {
    const void* owner;
    uint64_t tick;
  };
  // Under useMutex_.
  std::vector<Use>::iterator FindUseLocked(const void* owner) {
    return std::find_if(uses_.begin(), uses_.end(), [owner](const Use& use) { return use.owner == owner; });
  }
  // When the owner was last used (0: never), under useMutex_.
  uint64_t UseTickLocked(const void* owner) {
    auto use = FindUseLocked(owner);
    return use == uses_.end() ? 0 : use->tick;
  }
  void NoteUseLocked(const void* owner) {
    auto found = FindUseLocked(owner);
    if (found == uses_.end()) uses_.push_back({owner, ++useClock_});
    else found->tick = ++useClock_;
  }
  // The owner's made pictures, when it keeps some.
  void ForgetMadeOf(const void* owner) {
    std::shared_ptr<MovieFrames> held;  // let go of after the lock
    {
      std::lock_guard lock(useMutex_);
      for (const auto& movie : keepingMade_) {
        auto candidate = movie.lock();
        if (candidate.get() == owner) held = std::move(candidate);
      }
    }
    if (held) held->ForgetMade();
  }
  // Of the movies that keep frames, made pictures or idle decoders, the least recently used one
  // that is neither in play nor `reader`.
  const void* LeastRecentlyUsedOther(const void* reader) {
    std::vector<const void*> keeping = cache.Owners();
    for (const void* owner : pool.Owners())
      if (std::find(keeping.begin(), keeping.end(), owner) == keeping.end()) keeping.push_back(owner);
    std::vector<std::shared_ptr<MovieFrames>> making;  // let go of after the lock
    {
      std::lock_guard lock(useMutex_);
      for (const auto& movie : keepingMade_)
        if (auto held = movie.lock()) making.push_back(std::move(held));
    }
    for (const auto& movie : making)
      if (movie->HoldsMade() && std::find(keeping.begin(), keeping.end(), movie.get()) == keeping.end())
        keeping.push_back(movie.get());
    return LeastRecentlyUsedOf(keeping, reader);
  }
  // Of `owners`, the least recently used one that is neither in play nor `reader`.
  const void* LeastRecentlyUsedOf(const std::vector<const void*>& owners, const void* reader) {
    std::lock_guard lock(useMutex_);
    const void* oldest = nullptr;
    uint64_t oldestTick = UINT64_MAX;
    for (const void* owner : owners) {
      if (owner == reader || owner == inPlay_[0] || owner == inPlay_[1]) continue;
      const uint64_t tick = UseTickLocked(owner);
      if (tick < oldestTick) oldest = owner, oldestTick = tick;
    }
    return oldest;
  }
  // The reader's oldest frame read, else the other movie in play's.
  bool DropOldestInPlay(const void* reader) {
    const void* other = nullptr;
    {
      std::lock_guard lock(useMutex_);
      other = inPlay_[0] == reader ? inPlay_[1] : inPlay_[0];
    }
    return cache.DropOldest(reader) || (other && cache.DropOldest(other));
  }

  std::mutex useMutex_;
  std::vector<Use> uses_;
  std::vector<std::weak_ptr<MovieFrames>> keepingMade_;  // movies that may keep made pictures
  const void* inPlay_[2] = {nullptr, nullptr};
  const void* lastReader_ = nullptr;
  const void* incoming_ = nullptr;
  uint64_t useClock_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  void NoteRead() { lastRead_.store(FrameCache::Clock::now().time_since_epoch().count()); }

  std::atomic<FrameCache::Clock::rep> lastRead_{0};
  std::atomic<int> readsRunning_{0};
  std::atomic<int> releasing_{0};
  std::deque<Job> jobs_;
  int running_ = 0;
  std::list<Busy> busy_;
  std::vector<std::thread> workers_;  // by slot; one left behind is detached
};

inline int CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace platform
