#pragma once
// Scalers of whole frames. A large frame is scaled by several threads, each making its share of
// the target's rows: the same pixels as one thread, in a fraction of the event loop's time.
// Platform-internal.
#include "platform/media/ffmpeg_util.h"

namespace platform {

struct ScaleForm {
  int sourceWidth = 0, sourceHeight = 0, sourceFormat = -1;
  int targetWidth = 0, targetHeight = 0, targetFormat = -1;
  int flags = 0;
  bool operator==(const ScaleForm&) const = default;
};

// A scaler for frames of that form, with the threads that pays for (none for a scaler given
// slices of frames: its calls run on one thread anyway); none when swscale has none.
ff::Scaler MakeFrameScaler(const ScaleForm& form, bool wholeFrames = true);

// The whole source scaled into the target frame (buffers of its own, or only planes); false when
// it cannot.
bool ScaleFrame(SwsContext& scaler, const AVFrame& source, AVFrame& target);

// One scaler, remade only when frames of another form come.
class CachedFrameScaler {
public:
  SwsContext* For(const ScaleForm& form);

private:
  ff::Scaler scaler_;
  ScaleForm form_;
};

}  // namespace platform
