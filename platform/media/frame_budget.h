#pragma once
// One budget in bytes for what the movie layer keeps, across all movies: decoders with the
// references and frames in flight they hold, cached frames, worlds' pictures, free buffers kept for
// reuse and the pictures made ahead of a turn. Its size follows the output being written: a large
// output's encoder and pictures leave the frames less room. Platform-internal.
#include <cstddef>

namespace platform {

// What the layer's frames and made pictures may hold now.
std::size_t FrameBudget();
std::size_t MostFrameBudget();  // what FrameBudget gives without an output
// The output being written is `width` x `height` (0 x 0: none).
void SetFrameBudgetForOutput(int width, int height);
// An output is being written: its encoder keeps the cores busy.
bool EncoderWriting();
// The bytes the layer holds outside its frame store (every frame plane it makes is in the store):
// the 32-bit pictures made ahead, and those the program keeps for later turns.
void AddMadeBytesBesideFrames(std::ptrdiff_t bytes);
void SetKeptBytesBesideFrames(std::size_t bytes);
std::size_t BytesBesideFrames();
// Tests make room scarce with a small budget; 0 puts the program's own back.
void SetFrameBudgetForTesting(std::size_t bytes);

}  // namespace platform
