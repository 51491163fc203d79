#pragma once
// The decoders (each an open file and a codec) of all movies together, bounded in number: the
// movie frames' service chooses which idle one closes when another is needed (one of a movie
// waiting for its turn), the pool its least recently used one only when every idle one is in play. What their frames hold comes out
// of the layer's one frame budget, which the movie frames' service keeps by closing idle ones.
// Platform-internal; thread-safe.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/frame_decoder.h"

namespace platform {

class DecoderPool {
public:
  using Clock = std::chrono::steady_clock;

  // `capacity` decoders open at once, `perOwner` of them for one movie (two places at once).
  DecoderPool(int capacity, int perOwner);
  ~DecoderPool();

  // Takes one of the owner's idle decoders out of the pool: the one standing closest behind
  // `targetPts`, else (when the owner may open no other) its least recently used one. None:
  // the caller opens a new decoder after Reserve().
  std::unique_ptr<DecoderCursor> Take(const void* owner, int64_t targetPts);
  // Makes a place for a decoder about to be opened, closing the least recently used idle ones.
  void Reserve();
  // Whether a decoder opened now would close an idle one.
  bool Full();
  // Puts a taken (or newly opened) decoder back; none gives back a reserved place unused.
  void Give(const void* owner, std::unique_ptr<DecoderCursor> cursor);
  // Closes every idle decoder of the owner.
  void Forget(const void* owner);
  // Closes the least recently used idle decoder of a movie that has another idle one; false when
  // no movie has two.
  bool CloseSpare();
  // The movies with idle decoders.
  std::vector<const void*> Owners();
  bool Holds(const void* owner);  // whether the owner has an idle decoder
  // Closes the idle decoders not used since `before`.
  void CloseUnusedSince(Clock::time_point before);

  int OpenCount();  // idle and taken, for tests

private:
  struct Entry {
    const void* owner = nullptr;
    std::unique_ptr<DecoderCursor> cursor;
    uint64_t lastUse = 0;
    Clock::time_point usedAt;
  };
  // Removes the entries matching `closes` under the lock; they are closed after it.
  template <typename Pred>
  void CloseWhere(Pred closes);

  const int capacity_, perOwner_;
  std::mutex mutex_;
  std::vector<Entry> idle_;
  int taken_ = 0;
  uint64_t useClock_ = 0;
};

}  // namespace platform
