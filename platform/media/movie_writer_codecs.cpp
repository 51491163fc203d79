#include "platform/media/movie_writer_codecs.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/opt.h>
}

namespace platform {
namespace {

struct CodecEntry {
  const char* id;
  const char* name;
  const char* encoder;
};
constexpr CodecEntry kCodecs[] = {
    {"h264", "H.264", "libx264"},
    {"prores", "Apple ProRes 422", "prores_ks"},
    {"mjpeg", "Photo-JPEG", "mjpeg"},
    {"png", "PNG", "png"},
    {"qtrle", "Animation", "qtrle"},
};

const CodecEntry* FindEntry(const std::string& id) {
  for (const auto& entry : kCodecs)
    if (id == entry.id) return &entry;
  return nullptr;
}

int Scale(int quality, int atZero, int atHundred) {
  quality = std::clamp(quality, 0, 100);
  return int(std::lround(atZero + (atHundred - atZero) * quality / 100.0));
}

}  // namespace

std::vector<CodecChoice> OfferedCodecs() {
  std::vector<CodecChoice> codecs;
  for (const auto& entry : kCodecs)
    if (avcodec_find_encoder_by_name(entry.encoder)) codecs.push_back({entry.id, entry.name});
  return codecs;
}

namespace writer {

EncoderChoice ChooseEncoder(const std::string& id, int width, int height) {
  const CodecEntry* entry = FindEntry(id);
  if (!entry) return {};
  EncoderChoice choice{avcodec_find_encoder_by_name(entry->encoder), AV_PIX_FMT_NONE};
  bool even = width % 2 == 0 && height % 2 == 0;
  // 4:2:0 needs even sizes; odd ones keep full chroma so the file holds exactly the size asked.
  if (id == "h264") choice.pixelFormat = even ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV444P;
  else if (id == "mjpeg") choice.pixelFormat = even ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUVJ444P;
  else if (id == "prores") choice.pixelFormat = AV_PIX_FMT_YUV422P10LE;
  else choice.pixelFormat = AV_PIX_FMT_RGB24;  // png, qtrle: lossless at depth 24
  return choice;
}

// Above 1080p each frame thread holds 35 MB or more (about 145 MB more for six than four at
// 3840x2160), and four keep the encoder as fast beside the decoders of a render.
int H264FrameThreads(int width, int height) {
  return int64_t(width) * height > int64_t(1920) * 1088 ? 4 : 6;
}

void ApplyQuality(AVCodecContext& context, const std::string& id, int quality) {
  if (id == "h264") {
    // No B-frames: without reordering the fragments and the remux keep exact times, no edit list.
    context.max_b_frames = 0;
    av_opt_set_int(context.priv_data, "crf", Scale(quality, 51, 7), 0);
    av_opt_set(context.priv_data, "preset", "veryfast", 0);
    // Every frame inside the encoder is lost when the process is killed: a short lookahead and
    // six frame threads (four above 1080p) hold about 11 frames, where the defaults hold twice as many.
    context.thread_count = H264FrameThreads(context.width, context.height);
    av_opt_set(context.priv_data, "x264-params", "rc-lookahead=5:sync-lookahead=0", 0);
  } else if (id == "mjpeg") {
    context.flags |= AV_CODEC_FLAG_QSCALE;
    context.global_quality = FF_QP2LAMBDA * Scale(quality, 31, 2);
  } else if (id == "prores") {
    // proxy, lt, standard, hq
    int profile = quality < 20 ? 0 : quality < 45 ? 1 : quality < 70 ? 2 : 3;
    av_opt_set_int(context.priv_data, "profile", profile, 0);
  }
}

int64_t FrameStart(int64_t k, int32_t timeScale, double frameDuration) {
  return std::llround(double(k) * double(timeScale) * frameDuration);
}

}  // namespace writer
}  // namespace platform
