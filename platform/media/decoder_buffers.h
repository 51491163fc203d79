#pragma once
// Frame buffers for the movie decoders, from one store shared by all of them. Every decoded frame
// lives in such a buffer wherever it is kept (a decoder's references and frames in flight, the
// frame cache, a world's picture), so the store counts exactly the bytes the layer's frames hold.
// A freed buffer is kept for the next frame of its size only while the buffers in use and the
// free ones fit the frame budget: reusing a mapped buffer spares the page faults of a fresh one.
// Platform-internal; thread-safe.
#include <cstddef>

#include "platform/media/ffmpeg_util.h"

namespace platform {

// The decoder takes its video frames from the store (other frames as FFmpeg gives them).
void UseSharedDecoderBuffers(AVCodecContext& codec);

// A buffer of the store for a frame plane the layer makes itself (scaled, converted, mixed
// pictures); none when out of memory.
AVBufferRef* TakeFrameBuffer(std::size_t size);

// Gives the store's free buffers back to the system; buffers in use are freed when they come back.
void ReleaseSharedDecoderBuffers();

// Bytes of the buffers decoders' frames hold now, wherever they are kept; and of the free ones.
std::size_t DecoderBufferBytesInUse();
std::size_t DecoderBufferBytesFree();

}  // namespace platform
