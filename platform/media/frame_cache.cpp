#include "platform/media/frame_cache.h"

#include <algorithm>

#include "platform/media/frame_bytes.h"

namespace platform {

FrameCache::FrameCache(int movies, int framesPerMovie, std::size_t bytesPerMovie)
    : movies_(std::max(1, movies)), framesPerMovie_(std::max(1, framesPerMovie)), bytesPerMovie_(bytesPerMovie) {}

int FrameCache::FramesFitting(std::size_t frameBytes) const {
  if (frameBytes == 0) return framesPerMovie_;
  return int(std::min<std::size_t>(framesPerMovie_, bytesPerMovie_ / frameBytes));
}

FrameCache::~FrameCache() = default;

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
  av_frame_unref(out);
  return av_frame_ref(out, kept->frame.get()) >= 0;
}

bool FrameCache::Has(const void* owner, std::size_t position) {
  std::lock_guard lock(mutex_);
  Movie* movie = Touch(owner);
  return movie && FindKept(*movie, position);
}

void FrameCache::Put(const void* owner, std::size_t position, const AVFrame& frame) {
  const std::size_t bytes = FrameBytes(frame);
  if (bytes > bytesPerMovie_) return;
  ff::Frame copy = ff::MakeFrame();
  if (!copy || av_frame_ref(copy.get(), &frame) < 0) return;
  std::vector<Kept> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  Movie* movie = Touch(owner);
  if (!movie) {
    if (int(kept_.size()) >= movies_) {
      auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                     [](const Movie& a, const Movie& b) { return a.lastUse < b.lastUse; });
      for (auto& kept : oldest->frames) dropped.push_back(std::move(kept));
      kept_.erase(oldest);
    }
    kept_.push_back({owner, {}, 0, ++useClock_, Clock::now()});
    movie = &kept_.back();
  }
  if (FindKept(*movie, position)) return;
  movie->frames.push_back({position, std::move(copy), bytes});
  movie->bytes += bytes;
  while (int(movie->frames.size()) > framesPerMovie_ || movie->bytes > bytesPerMovie_) {
    movie->bytes -= movie->frames.front().bytes;
    dropped.push_back(std::move(movie->frames.front()));
    movie->frames.erase(movie->frames.begin());
  }
}

void FrameCache::Forget(const void* owner) {
  std::vector<Movie> dropped;
  std::lock_guard lock(mutex_);
  auto first = std::stable_partition(kept_.begin(), kept_.end(), [owner](const Movie& m) { return m.owner != owner; });
  std::move(first, kept_.end(), std::back_inserter(dropped));
  kept_.erase(first, kept_.end());
}

void FrameCache::DropUnusedSince(Clock::time_point before) {
  std::vector<Movie> dropped;
  std::lock_guard lock(mutex_);
  auto first = std::stable_partition(kept_.begin(), kept_.end(), [before](const Movie& m) { return m.usedAt >= before; });
  std::move(first, kept_.end(), std::back_inserter(dropped));
  kept_.erase(first, kept_.end());
}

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
