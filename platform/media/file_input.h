#pragma once
// FFmpeg inputs over a movie's kept file. Platform-internal.
#include <filesystem>
#include <memory>

#include "platform/media/ffmpeg_util.h"
#include "platform/core/open_files.h"

namespace platform {

// Opens `context` (allocated, its options and interrupt callback set; freed when the open
// fails) on `file`, read with pread at a position of its own so that several inputs share
// the descriptor; without a file, on the path opened for this input alone. Fails at once for a
// path that is no regular file. The input reads that one file only: every other file or address
// a demuxer would open is refused, and a file whose demuxer needs such others (a playlist, a
// manifest, a concatenation script, a session description) does not open. The path still names
// the input for format probing. `error`,
// when given, takes FFmpeg's code when the demuxer refuses the file (0 otherwise).
ff::InputContext OpenInput(AVFormatContext* context, const std::filesystem::path& path,
                           const std::shared_ptr<const KeptFile>& file, int* error = nullptr);

// The same for a new context with no options.
ff::InputContext OpenInput(const std::filesystem::path& path, const std::shared_ptr<const KeptFile>& file,
                           int* error = nullptr);

}  // namespace platform
