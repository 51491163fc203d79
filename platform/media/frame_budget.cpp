#include "platform/media/frame_budget.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace platform {
namespace {

// What the program's frames and heap may hold together, below the 1.5 GB any render should stay
// under with the program's code and threads beside them. The heap holds the encoder, the decoders'
// own tables and the pictures: a render into a large output leaves its frames less room.
constexpr std::size_t kFramesAndHeap = std::size_t(1250) << 20;
// Room for decoders of a crossfade's two clips and of the clips waiting for their next turn, with
// their fade frames, at 4K and ten bits.
constexpr std::size_t kMostFrameBytes = std::size_t(896) << 20;
constexpr std::size_t kLeastFrameBytes = std::size_t(192) << 20;

// Freed heap kept in the arenas past this goes back to the system.
constexpr std::size_t kMostFreeHeap = std::size_t(64) << 20;

// The heap is measured at most this often: a read of every frame asks, and mallinfo2 walks every
// arena of the heap, about 2 ms with a render's threads.
constexpr auto kMeasureEvery = std::chrono::milliseconds(250);

std::atomic<std::size_t> budget{kMostFrameBytes};
std::atomic<std::chrono::steady_clock::rep> measuredAt{0};
std::atomic<std::size_t> budgetForTesting{0};

}  // namespace

std::size_t FrameBudget() {
  const std::size_t testing = budgetForTesting.load(std::memory_order_relaxed);
  return testing ? testing : budget.load(std::memory_order_relaxed);
}

std::size_t MostFrameBudget() { return kMostFrameBytes; }

void RefreshFrameBudget() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's heap is its own and reports nothing, and a first mallinfo2 there sets up the
  // unused heap unlocked, so two threads at once crash: the budget stays the most.
  return;
#endif
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  auto last = measuredAt.load(std::memory_order_relaxed);
  if (now - std::chrono::steady_clock::duration(last) < kMeasureEvery) return;
  // One thread measures; the others keep the budget it last set.
  if (!measuredAt.compare_exchange_strong(last, now.count(), std::memory_order_relaxed)) return;
  const struct mallinfo2 heap = mallinfo2();
  // What the program freed stays resident in the heap's arenas (one a thread that allocates: the
  // decoders opened and closed on the workers leave much there). It goes back to the system once
  // it grows large, and counts as held until a measure after that sees it gone.
  if (heap.fordblks > kMostFreeHeap) malloc_trim(0);
  const std::size_t held = heap.uordblks + heap.hblkhd + heap.fordblks;
  const std::size_t room = held < kFramesAndHeap ? kFramesAndHeap - held : 0;
  budget.store(std::clamp(room, kLeastFrameBytes, kMostFrameBytes), std::memory_order_relaxed);
}

void SetFrameBudgetForTesting(std::size_t bytes) { budgetForTesting.store(bytes, std::memory_order_relaxed); }

}  // namespace platform
