#include "platform/media/movie_frames.h"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <limits>
#include <list>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/media/decode_runner.h"
#include "platform/media/decoder_buffers.h"
#include "platform/media/decoder_pool.h"
#include "platform/media/frame_budget.h"
#include "platform/media/frame_bytes.h"
#include "platform/media/frame_cache.h"
#include "platform/media/movie.h"

namespace platform {
namespace {

// Enough decoders for the incoming and the outgoing clip and a few clips in between, whose
// fade frames wait in the cache for their next turn.
constexpr int kDecoders = 5;
constexpr int kDecodersPerMovie = 2;  // a clip crossfading into itself reads two places at once
// A crossfade's outgoing frames plus the samples decoded ahead of them; their bytes come out of
// the one frame budget.
constexpr int kFramesKeptPerMovie = 16;
constexpr int kDecodeAhead = 4;
constexpr int kOutgoingAhead = 1;
// The frames a decoder holds besides its threads' own: references and pictures waiting to be shown.
constexpr int kReferenceFramesHeld = 6;
constexpr std::size_t kFramesForEveryMovie = std::size_t(kDecoders) * kReferenceFramesHeld;
// Decoding ahead goes on only while a frame's bytes, twice over, fit the budget: a decoder taking
// a frame may hold one more.
constexpr std::size_t kFramesOfRoomAhead = 2;
// A clip's next turn, prepared while another clip plays: its first sample and at most a few
// after it, no more than decoding ahead would keep.
constexpr int kPreparedFrames = kDecodeAhead + 1;
// The incoming and the outgoing clip, and the turns made ahead of the clips waiting for theirs.
constexpr int kWorkers = 4;
// A turn made ahead decodes on one thread: the workers making turns of several clips keep the
// cores busy, and one thread costs the least time a frame (slices of large frames cost more).
constexpr DecoderThreads kThreadOfItsOwn{1, false};
constexpr auto kIdleAfter = std::chrono::seconds(2);

std::atomic<uint64_t> madeTaken{0};

// What the layer holds in one account: its frame store (the decoders' frames wherever they are
// kept, and every frame plane it makes: pictures made ahead, scaled, converted or mixed, and
// those the program keeps for later turns), and the 32-bit pictures made ahead or kept.
std::size_t HeldBytes() { return DecoderBufferBytesInUse() + BytesBesideFrames(); }

// The frames' memory goes back to the system, not just to the heap: by one thread at a time, as
// idle workers may release at once. Under the sanitizer the heap is its own, and the system
// allocator's, never set up, would crash.
void TrimHeap() {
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

int CoresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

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
// stream has no slices or wavefronts to share).
DecoderThreads MovieFrames::ThreadsFitting(std::size_t frameBytes) {
  const std::size_t framesADecoderMayHold = FrameBudget() / (std::size_t(kDecoders) * std::max<std::size_t>(frameBytes, 1));
  const int spare = int(std::min<std::size_t>(framesADecoderMayHold, 64)) - kReferenceFramesHeld;
  return {DecoderThreadCount(), spare >= DecoderThreadCount()};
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
    service.cache.Put(this, position, *frame);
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
