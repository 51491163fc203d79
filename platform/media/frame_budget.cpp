#include "platform/media/frame_budget.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace platform {
namespace {

// What a render may hold in all, a third of what the best one-command graph of a 4K mix holds:
// the program's code, threads and windows, the encoder with its pictures, and the frames.
constexpr std::size_t kRenderBytes = std::size_t(1900) << 20;
constexpr std::size_t kProgramBytes = std::size_t(250) << 20;
// The encoder's frames in flight (with their half-pixel planes and lookahead), per output pixel:
// 530 MB at 3840x2160, where x264 on its four frame threads holds about 490 MB.
constexpr std::size_t kEncoderBytesPerPixel = 64;
// Room for decoders of a crossfade's two clips and of the clips waiting for their next turn, at
// 4K and ten bits, with the turns made ahead of three clips; more only wastes room where the
// decoders in play hold more than any budget (giant frames with many references).
constexpr std::size_t kDecoderFrameBytes = std::size_t(896) << 20;
// Beside them, the fade frames of the waiting clips, kept at the output's size in 4:2:0.
constexpr std::size_t kFadeFramesKept = 24;
constexpr std::size_t kLeastFrameBytes = std::size_t(192) << 20;

std::atomic<std::size_t> budget{kDecoderFrameBytes};
std::atomic<std::size_t> budgetForTesting{0};
std::atomic<bool> writing{false};
std::atomic<std::ptrdiff_t> madeBeside{0};
std::atomic<std::size_t> keptBeside{0};

}  // namespace

std::size_t FrameBudget() {
  const std::size_t testing = budgetForTesting.load(std::memory_order_relaxed);
  return testing ? testing : budget.load(std::memory_order_relaxed);
}

std::size_t MostFrameBudget() { return kDecoderFrameBytes; }

void SetFrameBudgetForOutput(int width, int height) {
  const std::size_t pixels = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
  const std::size_t most = SIZE_MAX / kEncoderBytesPerPixel / kFadeFramesKept;
  const std::size_t counted = std::min(pixels, most);
  const std::size_t encoder = counted * kEncoderBytesPerPixel;
  const std::size_t ceiling = encoder < kRenderBytes - kProgramBytes ? kRenderBytes - kProgramBytes - encoder : 0;
  const std::size_t wanted = kDecoderFrameBytes + counted * 3 / 2 * kFadeFramesKept;
  budget.store(std::max(std::min(wanted, ceiling), kLeastFrameBytes), std::memory_order_relaxed);
  writing.store(pixels > 0, std::memory_order_relaxed);
}

bool EncoderWriting() { return writing.load(std::memory_order_relaxed); }

void AddMadeBytesBesideFrames(std::ptrdiff_t bytes) { madeBeside.fetch_add(bytes, std::memory_order_relaxed); }

void SetKeptBytesBesideFrames(std::size_t bytes) { keptBeside.store(bytes, std::memory_order_relaxed); }

std::size_t BytesBesideFrames() {
  return std::size_t(std::max<std::ptrdiff_t>(madeBeside.load(std::memory_order_relaxed), 0)) +
         keptBeside.load(std::memory_order_relaxed);
}

void SetFrameBudgetForTesting(std::size_t bytes) { budgetForTesting.store(bytes, std::memory_order_relaxed); }

}  // namespace platform
