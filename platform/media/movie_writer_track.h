#pragma once
// One video track encoded and written into a fragmented .mov, synchronously. Platform-internal.
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/movie_writer.h"
#include "platform/media/track_frames.h"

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
  // The same with the sample's start and length in track units given (strictly ascending starts).
  bool Encode(const QImage& image, int64_t start, int64_t duration);
  // A frame of the track's size and pixel format goes to the encoder as it is, a YUV frame of
  // another size or form is scaled straight into the encoder's planes; any other picture is
  // converted as a 32-bit image is.
  bool Encode(const QueuedPicture& picture);
  // Drains the encoder and writes the trailer; idempotent. False when anything failed: the
  // file is then cut back to its last complete fragment, so no sample in it is cut off.
  bool Finish();
  // The frames the encoder takes as they are.
  TrackForm Form() const;
  // The first failure in the system's words ("No space left on device"); empty when none.
  const std::string& Error() const { return error_; }

private:
  TrackEncoder() = default;
  bool OpenEncoder(const TrackFormat& format);
  bool OpenMuxer(const std::filesystem::path& path, const TrackFormat& format);
  bool Fail(const std::string& reason, int code);
  bool WritePacket();
  bool StillOnDisk();
  void CutBackToCompleteFragments();
  bool Send(const AVFrame* frame);
  bool ConvertIntoFrame(const QImage& image);
  bool EncodeFrame(const AVFrame& frame);
  bool EncodeShown(const AVFrame& frame, int width, int height);
  void StampNextFrame(AVFrame& frame);

  TrackFormat format_;
  std::filesystem::path path_;
  int64_t completeBytes_ = 0;  // the file's length up to its last fragment written whole
  std::pair<uint64_t, uint64_t> fileIdentity_;  // device and inode of the file being written
  ff::CodecContext encoder_;
  ff::OutputContext muxer_;
  AVStream* stream_ = nullptr;
  TrackFrameMaker maker_;
  ff::Frame frame_;
  ff::Frame passed_;  // a frame passed on as it is, referenced only while the encoder takes it
  ff::Packet packet_;
  std::map<int64_t, int64_t> durations_;  // by pts, for the packets still inside the encoder
  int64_t frameIndex_ = 0;
  bool headerWritten_ = false, finished_ = false, failed_ = false, fileLost_ = false;
  std::string error_;
};

}  // namespace platform::writer
