#pragma once
// Runs the decodes a reading thread (the render's) asks for on a thread of its own, so that a
// decode blocked inside FFmpeg for ever blocks that thread, not the reader. Platform-internal.
#include <functional>
#include <optional>

#include "platform/media/decode_watch.h"

struct AVFrame;

namespace platform {

// Runs `decode` into a frame of the calling thread's runner and waits until it ends, or until
// `watch` says the decode stalled: then the runner is left behind with it (the next call gets a
// new one) and the result is none. When `decode` gives true its frame is moved into `out`, else
// `out` stays as it was. What `decode` throws is thrown here.
std::optional<bool> RunDecodeOffThread(std::function<bool(AVFrame*)> decode, const DecodeWatch& watch, AVFrame* out);

}  // namespace platform
