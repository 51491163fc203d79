#pragma once
// One budget in bytes for the decoded frames the movie layer keeps, across all movies: decoders
// with the references and frames in flight they hold, cached frames, worlds' pictures and free
// buffers kept for reuse. Platform-internal.
#include <cstddef>

namespace platform {

// What the layer's frames may hold now: a share of what the program may hold, less what its heap
// holds (the encoder of a large output, the decoders' own tables), within fixed bounds.
std::size_t FrameBudget();
std::size_t MostFrameBudget();  // the most FrameBudget gives, when the heap holds little
// Measures the heap again, at most four times a second: cheap enough for every frame read.
void RefreshFrameBudget();
// Tests make room scarce with a small budget; 0 puts the program's own back.
void SetFrameBudgetForTesting(std::size_t bytes);

}  // namespace platform
