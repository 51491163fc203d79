#pragma once
// Stream copies between movie files, and a light look at a file's tracks. Platform-internal.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::writer {

// Copies every video and sound stream of `source` into an ordinary (unfragmented) .mov at
// `destination`, through a temporary file in the destination's folder that is renamed over it
// only when complete. `source` may equal `destination`. False on failure, `destination` then
// unchanged, no temporary left, and the reason in the system's words in `error`. The temporary
// is named ".NAME.PID.part" after the destination's name and this process.
bool RemuxToMov(const std::filesystem::path& source, const std::filesystem::path& destination,
                std::string& error);

// Removes the temporaries of remuxes into `folder` whose process no longer runs (killed during
// a remux). Only names of the form ".NAME.PID.part" are looked at.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// Copies the bytes of `source`, read through the regular-file gate, over `destination`; false
// when `source` is no regular file or a read or write fails.
bool CopyRegularFile(const std::filesystem::path& source, const std::filesystem::path& destination);

// The video samples a movie file holds (0 without video); none when the file is no movie.
std::optional<int64_t> CountVideoSamples(const std::filesystem::path& path);

struct TrackInfo {
  int width = 0, height = 0;  // 0 x 0 for every track that is not video
};
struct FileTracks {
  std::vector<TrackInfo> tracks;
  int32_t videoTimeScale = 600;  // the first video track's own units
};
// The tracks of a movie file; none when the file is no movie.
std::optional<FileTracks> ProbeTracks(const std::filesystem::path& path);

}  // namespace platform::writer
