#pragma once
// Bounds on decodes that make no progress. A decoder can block for ever inside an FFmpeg call on
// a damaged stream, and such a call cannot be interrupted: its movie counts as damaged once no
// call of its decode has returned for a while, and whoever waits for it stops waiting.
// Platform-internal.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace platform {

using DecodeClock = std::chrono::steady_clock;

// How long a decode may go without one of its FFmpeg calls returning: far past the second one
// 8K frame takes on one thread.
DecodeClock::duration DecodeStallLimit();
// How often those waiting for a decode look at its progress.
DecodeClock::duration DecodeStallCheck();

// The decode of one movie going on (a movie decodes on one thread at a time): whether it runs,
// and when one of its FFmpeg calls last returned.
class DecodeWatch {
public:
  // The calling thread's decode is this one's while it lives.
  class Watching {
  public:
    explicit Watching(DecodeWatch& watch);
    ~Watching();
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

  private:
    DecodeWatch& watch_;
    DecodeWatch* outer_;
  };

  // A decode runs and no call of it returned for the limit.
  bool Stalled() const;

private:
  friend void NoteDecodeCallReturned();
  void Touch();

  std::atomic<int> running_{0};
  std::atomic<DecodeClock::rep> last_{0};
};

// A movie's decodes, watched; the movie is damaged for good once one of them stalls.
class DecodeGuard {
public:
  DecodeWatch& Watch() { return watch_; }
  const DecodeWatch& Watch() const { return watch_; }
  bool Damaged() const { return damaged_.load(); }
  void MarkDamaged() { damaged_.store(true); }
  // Whether the movie is damaged, marking it so when its decode has stalled.
  bool GivenUp();
  // Locks `mutex`, held around the movie's decodes, unless the movie is damaged or becomes so
  // while this waits.
  bool Lock(std::timed_mutex& mutex, std::unique_lock<std::timed_mutex>& lock);

private:
  DecodeWatch watch_;
  std::atomic<bool> damaged_{false};
};

// An FFmpeg call of the decode running on this thread (if any is watched) returned.
void NoteDecodeCallReturned();

// Threads left behind inside a decode that made no progress, and one of them that came back.
void NoteDecodeThreadLeft();
void NoteDecodeThreadBack();

// Whether decodes of `file` hang for testing, at the time a decoder of it opens.
bool DecodesHangForTesting(const std::filesystem::path& file);
// Blocks while decodes hang for testing; true when it did (the decode then ends as if nothing
// more decoded).
bool HoldDecodeForTesting();
// How many decodes block so now.
int DecodesHeldForTesting();

}  // namespace platform
