#pragma once
// The most recently decoded frames of a few movies, by sample position, so that a frame asked
// for again soon (a crossfade's outgoing frames are the first of that clip's next turn) is not
// decoded twice. Bounded in movies and per movie in frames; their bytes come out of the layer's
// one frame budget, which the movie frames' service keeps by giving frames back. The frames are
// references to the decoders' buffers. Platform-internal; thread-safe.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/media/ffmpeg_util.h"

namespace platform {

class FrameCache {
public:
  using Clock = std::chrono::steady_clock;

  FrameCache(int movies, int framesPerMovie);
  ~FrameCache();

  // A new reference to the owner's frame for `position` into `out` (unreferenced first).
  bool Find(const void* owner, std::size_t position, AVFrame* out);
  bool Has(const void* owner, std::size_t position);
  // Keeps a reference to `frame`; the owner's oldest frames, or the least recently used movie's
  // frames (where nobody made a place for the owner), make room.
  void Put(const void* owner, std::size_t position, const AVFrame& frame);
  // Whether the owner keeps nothing while the cache holds frames of as many movies as it may.
  bool NeedsPlaceFor(const void* owner);
  // How many frames one movie may keep.
  int FramesPerMovie() const { return framesPerMovie_; }
  void Forget(const void* owner);
  // Notes a read of the owner's frame. A frame read again, read before a later frame the movie
  // reads alone, or read alone before the movie went on into a crossfade, is not read once more,
  // and goes first when room is needed.
  void NoteRead(const void* owner, std::size_t position, bool readAlone);
  // The owner's frames before `position` are not read again (the reader keeps them itself).
  void NoteReadBefore(const void* owner, std::size_t position);
  // Gives back one such frame, of the least recently used movie first; false when none is.
  bool DropDone();
  // Gives back the owner's oldest frame that was read, never its newest; false when it keeps none
  // such.
  bool DropOldest(const void* owner);
  std::vector<const void*> Owners();
  void DropUnusedSince(Clock::time_point before);

  std::size_t FrameCount();  // for tests
  std::size_t ByteCount();   // for tests

private:
  struct Kept {
    std::size_t position;
    ff::Frame frame;
    std::size_t bytes;
    int reads = 0;
    bool readAlone = false;
    bool done = false;
  };
  struct Movie {
    const void* owner = nullptr;
    std::vector<Kept> frames;  // in the order they were decoded
    std::size_t bytes = 0;
    uint64_t lastUse = 0;
    Clock::time_point usedAt;
  };
  Movie* Touch(const void* owner);  // under the lock; none when the owner keeps nothing
  const Kept* FindKept(const Movie& movie, std::size_t position) const;

  const int movies_, framesPerMovie_;
  std::mutex mutex_;
  std::vector<Movie> kept_;
  uint64_t useClock_ = 0;
};

}  // namespace platform
