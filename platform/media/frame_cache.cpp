/*
 * Keeps references to decoded frames per owner, in Movie records. Each record holds its frames in
 * decode order, a byte total, a lastUse stamp from useClock_ and a usedAt time. Every public
 * method takes mutex_. Frames that are dropped go into locals declared before the lock_guard, so
 * they are unreferenced after the lock is released. NoteRead and NoteReadBefore set done flags,
 * and DropDone gives back those frames first. Put evicts by count alone.
 */
#include "platform/media/frame_cache.h"

#include <algorithm>

#include "platform/media/frame_bytes.h"

namespace platform {

// Both bounds are at least 1, so Put always has room for the frame it adds.
FrameCache::FrameCache(int movies, int framesPerMovie)
    : movies_(std::max(1, movies)), framesPerMovie_(std::max(1, framesPerMovie)) {}

FrameCache::~FrameCache() = default;

// lastUse orders eviction in Put and DropDone, and usedAt is what DropUnusedSince compares. Find,
// Has and Put count as use; the Note and Drop calls do not.
FrameCache::Movie* FrameCache::Touch(const void* owner) {
  auto found = std::find_if(kept_.begin(), kept_.end(), [owner](const Movie& m) { return m.owner == owner; });
  if (found == kept_.end()) return nullptr;
  found->lastUse = ++useClock_;
  found->usedAt = Clock::now();
  return &*found;
}

const FrameCache::Kept* FrameCache::FindKept(const Movie& movie, std::size_t position) const {
  for (const auto& kept : movie.frames)
    if (kept.position == position) return &kept;
  return nullptr;
}

bool FrameCache::Find(const void* owner, std::size_t position, AVFrame* out) {
  std::lock_guard lock(mutex_);
  Movie* movie = Touch(owner);
  const Kept* kept = movie ? FindKept(*movie, position) : nullptr;
  if (!kept) return false;
  // If the reference fails, out is left empty and false is returned.
  av_frame_unref(out);
  return av_frame_ref(out, kept->frame.get()) >= 0;
}

bool FrameCache::Has(const void* owner, std::size_t position) {
  std::lock_guard lock(mutex_);
  Movie* movie = Touch(owner);
  return movie && FindKept(*movie, position);
}

bool FrameCache::NeedsPlaceFor(const void* owner) {
  std::lock_guard lock(mutex_);
  // True exactly when a Put for this owner would evict another movie's frames.
  return int(kept_.size()) >= movies_ &&
         std::none_of(kept_.begin(), kept_.end(), [owner](const Movie& m) { return m.owner == owner; });
}

void FrameCache::Put(const void* owner, std::size_t position, const AVFrame& frame) {
  const std::size_t bytes = FrameBytes(frame);
  ff::Frame copy = ff::MakeFrame();
  // The reference is taken before the lock; on failure nothing is kept.
  if (!copy || av_frame_ref(copy.get(), &frame) < 0) return;
  std::vector<Kept> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  Movie* movie = Touch(owner);
  if (!movie) {
    // With movies_ 2, A at lastUse 5 and B at 7, a Put for C evicts A and stamps C with 8.
    if (int(kept_.size()) >= movies_) {
      auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                     [](const Movie& a, const Movie& b) { return a.lastUse < b.lastUse; });
      for (auto& kept : oldest->frames) dropped.push_back(std::move(kept));
      kept_.erase(oldest);
    }
    kept_.push_back({owner, {}, 0, ++useClock_, Clock::now()});
    movie = &kept_.back();
  }
  // For a position already kept, the new reference is released when copy goes out of scope after
  // the lock.
  if (FindKept(*movie, position)) return;
  movie->frames.push_back({position, std::move(copy), bytes});
  movie->bytes += bytes;
  // The earliest decoded frames go first, read or not. With framesPerMovie_ 3 and positions 10,
  // 11, 12, a Put of 13 drops 10.
  while (int(movie->frames.size()) > framesPerMovie_) {
    movie->bytes -= movie->frames.front().bytes;
    dropped.push_back(std::move(movie->frames.front()));
    movie->frames.erase(movie->frames.begin());
  }
}

void FrameCache::Forget(const void* owner) {
  std::vector<Movie> dropped;
  std::lock_guard lock(mutex_);
  // Moves the owner's record to the end while keeping the others in their order.
  auto first = std::stable_partition(kept_.begin(), kept_.end(), [owner](const Movie& m) { return m.owner != owner; });
  std::move(first, kept_.end(), std::back_inserter(dropped));
  kept_.erase(first, kept_.end());
}

void FrameCache::NoteRead(const void* owner, std::size_t position, bool readAlone) {
  std::lock_guard lock(mutex_);
  auto movie = std::find_if(kept_.begin(), kept_.end(), [owner](const Movie& m) { return m.owner == owner; });
  if (movie == kept_.end()) return;
  for (auto& kept : movie->frames) {
    if (kept.position == position) {
      ++kept.reads;
      kept.readAlone = kept.readAlone || readAlone;
      // A frame read a second time is not expected again.
      kept.done = kept.done || kept.reads > 1;
    } else if (!readAlone && kept.readAlone && kept.position < position) {
      // A crossfade reads on from here: the clip's next turn starts at its fade frames, never at
      // the frames it played alone before them.
      kept.done = true;
    } else if (readAlone && kept.reads > 0 && kept.position < position) {
      // The clip plays on alone: its next turn starts at frames it has not read yet.
      kept.done = true;
    }
  }
}

void FrameCache::NoteReadBefore(const void* owner, std::size_t position) {
  std::lock_guard lock(mutex_);
  auto movie = std::find_if(kept_.begin(), kept_.end(), [owner](const Movie& m) { return m.owner == owner; });
  if (movie == kept_.end()) return;
  // A position of 20 marks 18 and 19 done and leaves 20 as it is.
  for (auto& kept : movie->frames) kept.done = kept.done || kept.position < position;
}

// Frees one frame per call, so a caller that needs more room calls again.
bool FrameCache::DropDone() {
  ff::Frame dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  std::vector<Movie*> byUse;
  for (auto& movie : kept_) byUse.push_back(&movie);
  // The movie used longest ago goes first; within it, the first done frame in decode order.
  std::sort(byUse.begin(), byUse.end(), [](const Movie* a, const Movie* b) { return a->lastUse < b->lastUse; });
  for (Movie* movie : byUse) {
    auto done = std::find_if(movie->frames.begin(), movie->frames.end(), [](const Kept& k) { return k.done; });
    if (done == movie->frames.end()) continue;
    movie->bytes -= done->bytes;
    dropped = std::move(done->frame);
    movie->frames.erase(done);
    return true;
  }
  return false;
}

bool FrameCache::DropOldest(const void* owner) {
  ff::Frame dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  auto movie = std::find_if(kept_.begin(), kept_.end(), [owner](const Movie& m) { return m.owner == owner; });
  // The newest frame is never dropped, so at least two frames are needed.
  if (movie == kept_.end() || movie->frames.size() < 2) return false;
  // A frame decoded ahead and not read yet stays: its decoder has gone past it.
  auto oldest = std::find_if(movie->frames.begin(), movie->frames.end() - 1, [](const Kept& k) { return k.reads > 0; });
  // No frame except the newest has been read.
  if (oldest == movie->frames.end() - 1) return false;
  movie->bytes -= oldest->bytes;
  dropped = std::move(oldest->frame);
  movie->frames.erase(oldest);
  return true;
}

// A copy taken under the lock, which may be out of date once it is returned.
std::vector<const void*> FrameCache::Owners() {
  std::lock_guard lock(mutex_);
  std::vector<const void*> owners;
  for (const auto& movie : kept_) owners.push_back(movie.owner);
  return owners;
}

void FrameCache::DropUnusedSince(Clock::time_point before) {
  std::vector<Movie> dropped;
  std::lock_guard lock(mutex_);
  // Movies used at or after `before` stay.
  auto first = std::stable_partition(kept_.begin(), kept_.end(), [before](const Movie& m) { return m.usedAt >= before; });
  std::move(first, kept_.end(), std::back_inserter(dropped));
  kept_.erase(first, kept_.end());
}

// The sum of the byte totals that Put measured with FrameBytes.
std::size_t FrameCache::ByteCount() {
  std::lock_guard lock(mutex_);
  std::size_t bytes = 0;
  for (const auto& movie : kept_) bytes += movie.bytes;
  return bytes;
}

std::size_t FrameCache::FrameCount() {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& movie : kept_) count += movie.frames.size();
  return count;
}

}  // namespace platform
