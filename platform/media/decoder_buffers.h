#pragma once
// Frame buffers for the movie decoders, from pools shared by all of them. A decoder's own pool
// lives as long as any of its buffers: one frame kept after the decoder closed (a world's last
// picture, a cached fade frame) would hold every buffer that pool ever freed. Shared pools hold
// only the frames in use, and a reopened decoder reuses the buffers of the last one.
// Platform-internal; thread-safe.
#include "platform/media/ffmpeg_util.h"

namespace platform {

// The decoder takes its video frames from the shared pools (other frames as FFmpeg gives them).
void UseSharedDecoderBuffers(AVCodecContext& codec);

// Gives the pools' free buffers back; buffers still in use are freed when they come back.
void ReleaseSharedDecoderBuffers();

}  // namespace platform
