/*
 * Makes swscale scalers for whole frames, giving large frames several threads, and scales through
 * the threaded frame call when both frames hold buffers, else through the plane call;
 * CachedFrameScaler keeps one scaler per form.
 */
#include "platform/media/frame_scaler.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/opt.h>
}

#include "platform/media/movie_frames.h"

namespace platform {
namespace {

// From about 1080p up a scale takes milliseconds, worth handing rows to other threads.
constexpr int64_t kPixelsForThreads = int64_t(1920) * 1080;

int ThreadsFor(const ScaleForm& form) {
  // Source and target areas are summed: 1920x1080 to 640x360 gives 2073600 + 230400, over the
  // bound, so threads; 1280x720 to 640x360 gives 1152000, one thread.
  const int64_t pixels = int64_t(form.sourceWidth) * form.sourceHeight + int64_t(form.targetWidth) * form.targetHeight;
  return pixels >= kPixelsForThreads ? DecoderThreadCount() : 1;
}

}  // namespace

ff::Scaler MakeFrameScaler(const ScaleForm& form, bool wholeFrames) {
  ff::Scaler scaler(sws_alloc_context());
  if (!scaler) return nullptr;
  SwsContext* context = scaler.get();
  // The && chain stops at the first option swscale rejects, and the scaler is then discarded.
  const bool set = av_opt_set_int(context, "srcw", form.sourceWidth, 0) >= 0 &&
                   av_opt_set_int(context, "srch", form.sourceHeight, 0) >= 0 &&
                   av_opt_set_int(context, "src_format", form.sourceFormat, 0) >= 0 &&
                   av_opt_set_int(context, "dstw", form.targetWidth, 0) >= 0 &&
                   av_opt_set_int(context, "dsth", form.targetHeight, 0) >= 0 &&
                   av_opt_set_int(context, "dst_format", form.targetFormat, 0) >= 0 &&
                   av_opt_set_int(context, "sws_flags", form.flags, 0) >= 0 &&
                   av_opt_set_int(context, "threads", wholeFrames ? ThreadsFor(form) : 1, 0) >= 0;
  if (!set || sws_init_context(context, nullptr, nullptr) < 0) return nullptr;
  return scaler;
}

bool ScaleFrame(SwsContext& scaler, const AVFrame& source, AVFrame& target) {
  // The threaded call takes frames by reference, so both must hold their buffers.
  if (source.buf[0] && target.buf[0]) return sws_scale_frame(&scaler, &target, &source) >= 0;
  // sws_scale returns the height of the output slice written, so zero or less means nothing was
  // scaled.
  return sws_scale(&scaler, source.data, source.linesize, 0, source.height, target.data, target.linesize) > 0;
}

SwsContext* CachedFrameScaler::For(const ScaleForm& form) {
  // A failed make leaves scaler_ null, so the next call tries again even for the same form.
  if (!scaler_ || !(form == form_)) {
    scaler_ = MakeFrameScaler(form);
    form_ = form;
  }
  return scaler_.get();
}

}  // namespace platform
