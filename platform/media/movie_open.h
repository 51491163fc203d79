#pragma once
// How long the movie reader may read one file while opening and indexing it; a file that takes
// longer is no movie. Platform-internal.
#include <chrono>
#include <cstdint>

namespace platform {

// A few seconds, and one more for every 64 MB of file, so that long movies on slow disks
// still open.
std::chrono::milliseconds MovieReadAllowance(std::uintmax_t fileBytes);

// While one lives, every movie opened is allowed `allowance` whatever its size (tests).
class MovieReadAllowanceOverride {
public:
  explicit MovieReadAllowanceOverride(std::chrono::milliseconds allowance);
  ~MovieReadAllowanceOverride();
  MovieReadAllowanceOverride(const MovieReadAllowanceOverride&) = delete;
  MovieReadAllowanceOverride& operator=(const MovieReadAllowanceOverride&) = delete;
};

}  // namespace platform
