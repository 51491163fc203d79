#pragma once
// One RAII type per FFmpeg object, and FFmpeg error codes as readable text. Platform-internal.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace platform::ff {

// What a custom AVIOContext reads from or writes to: its `opaque`, owned by it and freed with it.
class IoSource {
public:
  virtual ~IoSource() = default;
};
struct IoContextDeleter {
  void operator()(AVIOContext* io) const {
    if (!io) return;
    delete static_cast<IoSource*>(io->opaque);
    av_freep(&io->buffer);  // FFmpeg may have replaced the buffer it was given
    avio_context_free(&io);
  }
};
using IoContext = std::unique_ptr<AVIOContext, IoContextDeleter>;

// An input that reads through its own AVIOContext owns it (avformat_close_input leaves it).
struct InputContextDeleter {
  void operator()(AVFormatContext* context) const {
    IoContext io(context && (context->flags & AVFMT_FLAG_CUSTOM_IO) ? context->pb : nullptr);
    avformat_close_input(&context);
  }
};
// An output that writes through its own AVIOContext owns it too (avio_closep would take its
// `opaque` for one of FFmpeg's own).
struct OutputContextDeleter {
  void operator()(AVFormatContext* context) const {
    if (!context) return;
    if (context->flags & AVFMT_FLAG_CUSTOM_IO) {
      IoContext own(context->pb);
      context->pb = nullptr;
    } else if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) {
      avio_closep(&context->pb);
    }
    avformat_free_context(context);
  }
};
struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecParametersDeleter {
  void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
struct BufferPoolDeleter {
  void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};
struct ScalerDeleter {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

using InputContext = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using OutputContext = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Scaler = std::unique_ptr<SwsContext, ScalerDeleter>;
// Buffers still in use outlive their pool: it is freed when the last one comes back.
using BufferPool = std::unique_ptr<AVBufferPool, BufferPoolDeleter>;
using CodecParameters = std::unique_ptr<AVCodecParameters, CodecParametersDeleter>;

inline Frame MakeFrame() { return Frame(av_frame_alloc()); }
inline Packet MakePacket() { return Packet(av_packet_alloc()); }

inline std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace platform::ff
