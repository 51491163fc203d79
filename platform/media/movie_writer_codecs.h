#pragma once
// Which FFmpeg encoder, pixel format and quality options stand behind each offered codec.
// Platform-internal.
#include <cstdint>
#include <string>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/movie_writer.h"

namespace platform::writer {

struct EncoderChoice {
  const AVCodec* codec = nullptr;  // none when this FFmpeg lacks the encoder
  AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
};

// The encoder for a codec id of OfferedCodecs and the pixel format it gets at that size.
EncoderChoice ChooseEncoder(const std::string& id, int width, int height);

// x264's frame threads for an output of that size.
int H264FrameThreads(int width, int height);

// Sets the encoder's quality from 0 (smallest) .. 100 (best), before the encoder is opened.
void ApplyQuality(AVCodecContext& context, const std::string& id, int quality);

// Start of frame k in track units: round(k x time scale x frame duration).
int64_t FrameStart(int64_t k, int32_t timeScale, double frameDuration);

}  // namespace platform::writer
