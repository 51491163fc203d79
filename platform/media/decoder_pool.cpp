/*
 * Keeps the idle decoders, each stamped with its owner and last use, and counts the ones handed
 * out. A caller Takes first. When it gets none, it Reserves a place, which may close the oldest
 * idle decoders, and opens a decoder itself. Either way it later Gives the decoder back, or gives
 * nothing to return the place; each Give lowers the taken count. Every cursor that closes is
 * destroyed only after the mutex is released.
 */
#include "platform/media/decoder_pool.h"

#include <algorithm>
#include <climits>

namespace platform {

// Capacity is at least 1. perOwner is used as given.
DecoderPool::DecoderPool(int capacity, int perOwner) : capacity_(std::max(1, capacity)), perOwner_(perOwner) {}

DecoderPool::~DecoderPool() = default;

std::unique_ptr<DecoderCursor> DecoderPool::Take(const void* owner, int64_t targetPts) {
  std::lock_guard lock(mutex_);
  int chosen = -1, owned = 0;
  int64_t best = INT64_MIN;
  for (int i = 0; i < int(idle_.size()); ++i) {
    if (idle_[i].owner != owner) continue;
    ++owned;
    int64_t position = idle_[i].cursor->Position();
    // Example: idle positions 100, 400 and 900 with target 500 choose 400, the latest one that
    // does not stand past the target.
    if (position <= targetPts && (chosen < 0 || position > best)) chosen = i, best = position;
  }
  // None stands behind the target. An owner that already holds perOwner idle decoders gets its
  // least recently used one back. Otherwise it gets none and opens a new decoder.
  if (chosen < 0 && owned >= perOwner_) {
    for (int i = 0; i < int(idle_.size()); ++i) {
      if (idle_[i].owner == owner && (chosen < 0 || idle_[i].lastUse < idle_[chosen].lastUse)) chosen = i;
    }
  }
  if (chosen < 0) return nullptr;
  auto cursor = std::move(idle_[chosen].cursor);
  idle_.erase(idle_.begin() + chosen);
  ++taken_;
  return cursor;
}

void DecoderPool::Reserve() {
  std::vector<std::unique_ptr<DecoderCursor>> closing;
  {
    std::lock_guard lock(mutex_);
    // Example: capacity 4, with 2 idle and 2 taken: 4 >= 4 closes the oldest idle decoder, and 3
    // ends the loop. The taken count then becomes 3, so 4 places are in use.
    while (!idle_.empty() && int(idle_.size()) + taken_ >= capacity_) {
      auto oldest = std::min_element(idle_.begin(), idle_.end(),
                                     [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
      closing.push_back(std::move(oldest->cursor));
      idle_.erase(oldest);
    }
    ++taken_;  // when every place is taken the new one goes over: the takers give back soon
  }
}

bool DecoderPool::Full() {
  std::lock_guard lock(mutex_);
  // Uses the same test as the loop in Reserve: true exactly when Reserve would close an idle
  // decoder.
  return !idle_.empty() && int(idle_.size()) + taken_ >= capacity_;
}

void DecoderPool::Give(const void* owner, std::unique_ptr<DecoderCursor> cursor) {
  std::lock_guard lock(mutex_);
  --taken_;
  // useClock_ orders entries for least recent use, and usedAt serves CloseUnusedSince.
  if (cursor) idle_.push_back({owner, std::move(cursor), ++useClock_, Clock::now()});
}

bool DecoderPool::CloseSpare() {
  std::unique_ptr<DecoderCursor> closing;  // closed after the lock: joins threads
  // `closing` is declared before the guard, so it is destroyed after the mutex is released.
  std::lock_guard lock(mutex_);
  auto spare = idle_.end();
  for (auto it = idle_.begin(); it != idle_.end(); ++it) {
    const void* owner = it->owner;
    // Only owners with at least two idle decoders are candidates, so every movie keeps one.
    if (std::count_if(idle_.begin(), idle_.end(), [owner](const Entry& e) { return e.owner == owner; }) < 2) continue;
    if (spare == idle_.end() || it->lastUse < spare->lastUse) spare = it;
  }
  if (spare == idle_.end()) return false;
  closing = std::move(spare->cursor);
  idle_.erase(spare);
  return true;
}

bool DecoderPool::Holds(const void* owner) {
  std::lock_guard lock(mutex_);
  return std::any_of(idle_.begin(), idle_.end(), [owner](const Entry& entry) { return entry.owner == owner; });
}

std::vector<const void*> DecoderPool::Owners() {
  std::lock_guard lock(mutex_);
  std::vector<const void*> owners;
  for (const Entry& entry : idle_)
    if (std::find(owners.begin(), owners.end(), entry.owner) == owners.end()) owners.push_back(entry.owner);
  return owners;
}

template <typename Pred>
void DecoderPool::CloseWhere(Pred closes) {
  std::vector<std::unique_ptr<DecoderCursor>> closing;  // closed after the lock: joins threads
  std::lock_guard lock(mutex_);
  for (auto it = idle_.begin(); it != idle_.end();) {
    if (closes(*it)) {
      closing.push_back(std::move(it->cursor));
      it = idle_.erase(it);
    } else {
      ++it;
    }
  }
}

void DecoderPool::Forget(const void* owner) {
  CloseWhere([owner](const Entry& entry) { return entry.owner == owner; });
}

void DecoderPool::CloseUnusedSince(Clock::time_point before) {
  CloseWhere([before](const Entry& entry) { return entry.usedAt < before; });
}

int DecoderPool::OpenCount() {
  std::lock_guard lock(mutex_);
  // Includes places that were reserved but not yet given back.
  return int(idle_.size()) + taken_;
}

}  // namespace platform
