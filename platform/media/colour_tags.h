#pragma once
// A decoded frame's colour tags. Platform-internal.
#include "platform/media/ffmpeg_util.h"

namespace platform {

// A decoder copies whatever number the stream carries into the frame's colour tag fields, which
// are enums: each is read as an integer, and one FFmpeg has no name for becomes unspecified, so
// that every later read of the fields is of a value of its type.
void NameColourTags(AVFrame& frame);

}  // namespace platform
