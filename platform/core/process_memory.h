#pragma once
// How the process's heap gives memory back. Call once at start-up, before any thread starts.

namespace platform {

// Large blocks (the tables of decoders of large frames, 4K pictures) are mapped on their own
// and unmapped when freed. Decoders open and close on threads of their own all through a
// render; without this, the heap's rising threshold would leave their freed tables in
// per-thread heaps, and memory would grow with the number of clips.
void GiveLargeBlocksBackWhenFreed();

}  // namespace platform
