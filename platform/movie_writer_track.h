#pragma once
// One video track encoded and written into a fragmented .mov, synchronously. Platform-internal.
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/ffmpeg_util.h"
#include "platform/movie_writer.h"

namespace platform {
struct DecodedFrame;
}

namespace platform::writer {

// A picture as the writer's queue holds it: the decoded frame it shows (at width x height),
// or its 32-bit pixels, or both. Shares the pixels with the picture.
struct QueuedPicture {
  std::shared_ptr<const DecodedFrame> frame;
  QImage image;
  int width = 0, height = 0;
};

struct TrackFormat {
  int width = 0, height = 0;
  int32_t timeScale = 0;      // track units per second
  double frameDuration = 0;   // seconds per sample
  CompressionSettings settings;
};

class TrackEncoder {
public:
  // Opens the encoder and the fragmented movie on `path` (truncating it); none on failure,
  // with the reason in `error`.
  static std::unique_ptr<TrackEncoder> Open(const std::filesystem::path& path,
                                            const TrackFormat& format, std::string& error);
  ~TrackEncoder();  // Finish()
  TrackEncoder(const TrackEncoder&) = delete;
  TrackEncoder& operator=(const TrackEncoder&) = delete;

  // Appends one sample; an image of another size is scaled to the track. False after a failure.
  bool Encode(const QImage& image);
  // A frame of the track's size and pixel format goes to the encoder as it is; any other picture
  // is converted as a 32-bit image is.
  bool Encode(const QueuedPicture& picture);
  // Drains the encoder and writes the trailer; idempotent. False when anything failed.
  bool Finish();
  const std::string& Error() const { return error_; }

private:
  TrackEncoder() = default;
  bool OpenEncoder(const TrackFormat& format);
  bool OpenMuxer(const std::filesystem::path& path, const TrackFormat& format);
  bool Fail(const std::string& what, int code);
  bool Send(const AVFrame* frame);
  bool EncodesAsItIs(const AVFrame& frame) const;
  bool EncodeFrame(const AVFrame& frame);
  void StampNextFrame(AVFrame& frame);

  TrackFormat format_;
  ff::CodecContext encoder_;
  ff::OutputContext muxer_;
  AVStream* stream_ = nullptr;
  ff::Scaler scaler_;
  ff::Frame frame_;
  ff::Packet packet_;
  std::map<int64_t, int64_t> durations_;  // by pts, for the packets still inside the encoder
  int64_t frameIndex_ = 0;
  bool headerWritten_ = false, finished_ = false, failed_ = false;
  std::string error_;
};

}  // namespace platform::writer
