#pragma once
// How much work the movie reader may do on one file while opening and indexing it, counted in
// bytes read and in steps (packets and FFmpeg's own checks), never in time: a loaded machine
// must not turn a movie away. A file that needs more is no movie. Platform-internal.
#include <cstdint>

namespace platform {

struct MovieReadLimits {
  std::uint64_t bytes = 0;
  std::uint64_t steps = 0;
};

// Many times the file's size and its byte count in steps, with room for small files to spare.
MovieReadLimits MovieReadLimitsFor(std::uintmax_t fileBytes);

// While one lives, every movie opened gets `limits` whatever its size (tests).
class MovieReadLimitsOverride {
public:
  explicit MovieReadLimitsOverride(MovieReadLimits limits);
  ~MovieReadLimitsOverride();
  MovieReadLimitsOverride(const MovieReadLimitsOverride&) = delete;
  MovieReadLimitsOverride& operator=(const MovieReadLimitsOverride&) = delete;
};

}  // namespace platform
