#include "platform/core/process_memory.h"

#include <malloc.h>

namespace platform {
namespace {

// Below a frame plane of the smallest clips, above what a parser or a packet asks for.
constexpr int kMappedFrom = 256 * 1024;

}  // namespace

void GiveLargeBlocksBackWhenFreed() { mallopt(M_MMAP_THRESHOLD, kMappedFrom); }

}  // namespace platform
