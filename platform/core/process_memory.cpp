#include "platform/core/process_memory.h"

#include <malloc.h>

namespace platform {
namespace {

// Above a packet of a high-bitrate 4K clip (half a megabyte to a few) and the tables of a decoder
// of small frames. A block mapped afresh costs a page fault for each 4 KB written into it: at
// 256 KB a render of four 8-bit 4K clips spent 15-19 s of system time, at 4 MB 6-9 s. Decoded
// frames come from a store of their own.
constexpr int kMappedFrom = 4 * 1024 * 1024;

}  // namespace

void GiveLargeBlocksBackWhenFreed() { mallopt(M_MMAP_THRESHOLD, kMappedFrom); }

}  // namespace platform
