#pragma once
// Pieces of the render preparation that stand on their own.
#include <cstdint>
#include <vector>

#include "engine/folderitemand.h"
#include "platform/media/movie.h"

struct FrameDurationProbe {
  double frameduration = 0;  // movie time units per frame; 0 when the movie has too few samples
  int32_t timestep = 0;      // 1 when the probe had to step past a repeated time
};
FrameDurationProbe ProbeFrameDuration(const platform::Movie& movie);

// Index of the longest clip that is not a solid colour and lasts more than 0; -1 when none.
// Ties keep the earlier clip.
int32_t LongestPlainClipIndex(const std::vector<folderitemandPtr>& clips);
