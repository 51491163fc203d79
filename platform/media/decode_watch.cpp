/*
 * Tracks whether a movie's decode is making progress. A Watching object points this thread's
 * `watched` pointer at a DecodeWatch, so that NoteDecodeCallReturned, called after FFmpeg calls
 * return, refreshes that watch's time. Stalled compares the time since that refresh against the
 * limit, and only while a decode runs. DecodeGuard turns a stall into a lasting damaged mark and
 * lets a waiter on the decode mutex give up. Counters track threads left behind in stalled
 * decodes, and a process-wide hang lets tests block the decodes of one file until they are
 * released.
 */
#include "platform/media/decode_watch.h"

#include <algorithm>
#include <condition_variable>

#include "platform/media/movie.h"

namespace platform {
namespace {

constexpr auto kStallLimit = std::chrono::seconds(10);

// Stall limit override in clock ticks: a positive value replaces kStallLimit, and zero keeps the
// default.
std::atomic<DecodeClock::rep> limitForTesting{0};
std::atomic<int> threadsLeft{0};

// Watching saves the previous pointer and restores it on exit, so nested watches unwind in order.
thread_local DecodeWatch* watched = nullptr;

// Decodes of one file blocked until released, as a damaged stream may block the decoder.
struct Hang {
  std::mutex mutex;
  std::condition_variable released;
  std::filesystem::path file;
  int held = 0;
};

Hang& TheHang() {
  static Hang* hang = new Hang;  // blocked threads may outlive the program's statics
  return *hang;
}

}  // namespace

DecodeClock::duration DecodeStallLimit() {
  const DecodeClock::rep testing = limitForTesting.load(std::memory_order_relaxed);
  return testing > 0 ? DecodeClock::duration(testing) : DecodeClock::duration(kStallLimit);
}

DecodeClock::duration DecodeStallCheck() {
  using std::chrono::milliseconds;
  // With the default limit, 10 s / 8 is 1.25 s, which is clamped down to 500 ms. A 20 ms test
  // limit gives 2.5 ms, which is raised to 5 ms.
  return std::clamp<DecodeClock::duration>(DecodeStallLimit() / 8, milliseconds(5), milliseconds(500));
}

DecodeWatch::Watching::Watching(DecodeWatch& watch) : watch_(watch), outer_(watched) {
  // The time is set before the decode counts as running, so Stalled never measures a new decode
  // against an old time.
  watch_.Touch();
  watch_.running_.fetch_add(1);
  watched = &watch_;
}

DecodeWatch::Watching::~Watching() {
  watched = outer_;
  watch_.running_.fetch_sub(1);
}

void DecodeWatch::Touch() { last_.store(DecodeClock::now().time_since_epoch().count(), std::memory_order_relaxed); }

bool DecodeWatch::Stalled() const {
  // A watch with no running decode is never stalled, however old its last time is.
  if (running_.load() == 0) return false;
  const DecodeClock::time_point last{DecodeClock::duration(last_.load(std::memory_order_relaxed))};
  return DecodeClock::now() - last > DecodeStallLimit();
}

bool DecodeGuard::GivenUp() {
  if (!Damaged() && watch_.Stalled()) MarkDamaged();
  return Damaged();
}

bool DecodeGuard::Lock(std::timed_mutex& mutex, std::unique_lock<std::timed_mutex>& lock) {
  lock = std::unique_lock(mutex, std::defer_lock);
  while (!GivenUp()) {
    // Each wait is bounded by the check interval, so a stall is noticed soon after the limit
    // passes and not only when the holder lets go.
    if (!lock.try_lock_for(DecodeStallCheck())) continue;
    if (!Damaged()) return true;
    // The lock was won just as the movie became damaged: it is released, and the loop then ends
    // because GivenUp is now true.
    lock.unlock();
  }
  return false;
}

void NoteDecodeCallReturned() {
  if (watched) watched->Touch();
}

void NoteDecodeThreadLeft() { threadsLeft.fetch_add(1); }

void NoteDecodeThreadBack() { threadsLeft.fetch_sub(1); }

int StuckDecodeThreads() { return threadsLeft.load(); }

void SetDecodeStallLimitForTesting(std::chrono::milliseconds limit) {
  limitForTesting.store(std::chrono::duration_cast<DecodeClock::duration>(limit).count());
}

void HangDecodesForTesting(const std::filesystem::path& file) {
  Hang& hang = TheHang();
  {
    std::lock_guard lock(hang.mutex);
    hang.file = file.lexically_normal();
  }
  // Setting an empty path wakes every held decode, and each of them returns.
  hang.released.notify_all();
}

bool DecodesHangForTesting(const std::filesystem::path& file) {
  Hang& hang = TheHang();
  std::lock_guard lock(hang.mutex);
  // An empty hang path matches no file, so clearing it turns the hang off.
  return !hang.file.empty() && hang.file == file.lexically_normal();
}

bool HoldDecodeForTesting() {
  Hang& hang = TheHang();
  std::unique_lock lock(hang.mutex);
  if (hang.file.empty()) return false;
  ++hang.held;
  hang.released.wait(lock, [&hang] { return hang.file.empty(); });
  --hang.held;
  return true;
}

int DecodesHeldForTesting() {
  Hang& hang = TheHang();
  std::lock_guard lock(hang.mutex);
  return hang.held;
}

}  // namespace platform
