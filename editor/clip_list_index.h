#pragma once
// The wrap-around of the clip editor's index: one place past either end lands on the other end.
#include <cstddef>
#include <cstdint>

// `index` past the last of `count` clips gives 0, below 0 gives the last (-1 for no clip);
// an index within the list is kept.
int32_t WrappedClipIndex(int32_t index, std::size_t count);
