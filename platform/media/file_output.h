#pragma once
// FFmpeg outputs written to a file opened through the regular-file gate. Platform-internal.
#include <filesystem>

#include "platform/media/ffmpeg_util.h"

namespace platform {

// Opens `path` (created, or truncated when it is a regular file) as the file `output` writes,
// through an AVIOContext of the program's own that `output` then owns (ff::OutputContext frees
// it). Never by path through FFmpeg's own file writer: it would open a named pipe and wait for a
// reader. 0, or FFmpeg's code for the system's reason: AVERROR(ENXIO) for a pipe, socket or
// device.
int OpenOutputFile(AVFormatContext& output, const std::filesystem::path& path);

// Writes out what `output` still holds and closes its file; 0, or the code of the first write or
// the close that failed. Does nothing for an output with no file open.
int CloseOutputFile(AVFormatContext& output);

}  // namespace platform
