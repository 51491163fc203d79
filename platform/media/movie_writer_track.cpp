#include "platform/media/movie_writer_track.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include "platform/media/file_output.h"
#include "platform/media/frame_budget.h"
#include "platform/media/movie_writer_codecs.h"
#include "platform/media/picture_frame.h"

namespace platform {
namespace {
std::atomic<uint64_t> framesUnconverted{0};
}  // namespace

uint64_t FramesEncodedUnconverted() { return framesUnconverted.load(std::memory_order_relaxed); }
}  // namespace platform

namespace platform::writer {

std::unique_ptr<TrackEncoder> TrackEncoder::Open(const std::filesystem::path& path,
                                                 const TrackFormat& format, std::string& error) {
  // The encoders' statistics are no concern of the program; failures come back as results.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_ERROR);
  });
  KeepRunningPastFileSizeLimit();
  std::unique_ptr<TrackEncoder> track(new TrackEncoder());
  track->format_ = format;
  track->path_ = path;
  track->frame_ = ff::MakeFrame();
  track->passed_ = ff::MakeFrame();
  track->packet_ = ff::MakePacket();
  if (!track->frame_ || !track->passed_ || !track->packet_) {
    error = "out of memory";
    return nullptr;
  }
  if (!track->OpenEncoder(format) || !track->OpenMuxer(path, format)) {
    error = track->error_;
    track->finished_ = true;  // nothing worth a trailer
    return nullptr;
  }
  return track;
}

TrackEncoder::~TrackEncoder() {
  Finish();
  SetFrameBudgetForOutput(0, 0);
}

// Keeps the system's reason when there is one: it is what the user is shown.
bool TrackEncoder::Fail(const std::string& reason, int code) {
  failed_ = true;
  if (error_.empty()) error_ = code ? ff::ErrorText(code) : reason;
  return false;
}

bool TrackEncoder::OpenEncoder(const TrackFormat& format) {
  EncoderChoice choice = ChooseEncoder(format.settings.codec, format.width, format.height);
  if (!choice.codec) return Fail("no encoder for " + format.settings.codec, 0);
  encoder_.reset(avcodec_alloc_context3(choice.codec));
  if (!encoder_) return Fail("out of memory", 0);
  AVCodecContext& context = *encoder_;
  context.width = format.width;
  context.height = format.height;
  context.pix_fmt = choice.pixelFormat;
  context.time_base = AVRational{1, format.timeScale};
  context.framerate = av_d2q(1.0 / format.frameDuration, 1 << 20);
  context.sample_aspect_ratio = AVRational{1, 1};
  context.thread_count = 0;  // the encoder's own threads, unless ApplyQuality caps them
  context.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // mov keeps parameter sets in the sample description
  ApplyQuality(context, format.settings.codec, format.settings.quality);
  if (int code = avcodec_open2(&context, choice.codec, nullptr); code < 0)
    return Fail("cannot open encoder", code);
  // The encoder of a large output leaves the decoded frames less room.
  SetFrameBudgetForOutput(context.width, context.height);

  frame_->format = context.pix_fmt;
  frame_->width = context.width;
  frame_->height = context.height;
  if (int code = av_frame_get_buffer(frame_.get(), 0); code < 0) return Fail("frame buffer", code);
  return true;
}

bool TrackEncoder::OpenMuxer(const std::filesystem::path& path, const TrackFormat& format) {
  AVFormatContext* raw = nullptr;
  if (int code = avformat_alloc_output_context2(&raw, nullptr, "mov", path.c_str()); code < 0)
    return Fail("cannot make the movie", code);
  muxer_.reset(raw);
  stream_ = avformat_new_stream(raw, nullptr);
  if (!stream_) return Fail("cannot add the track", 0);
  if (int code = avcodec_parameters_from_context(stream_->codecpar, encoder_.get()); code < 0)
    return Fail("track parameters", code);
  stream_->time_base = encoder_->time_base;
  stream_->avg_frame_rate = encoder_->framerate;
  if (int code = OpenOutputFile(*raw, path); code < 0) return Fail("cannot open " + path.string(), code);

  AVDictionary* options = nullptr;
  // Fragments of 0.4 s, flushed at once: with the frames in the queue and the encoder, a killed
  // process loses less than a second of output.
  av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
  av_dict_set(&options, "frag_duration", "400000", 0);
  av_dict_set(&options, "flush_packets", "1", 0);
  av_dict_set_int(&options, "video_track_timescale", format.timeScale, 0);
  int code = avformat_write_header(raw, &options);
  av_dict_free(&options);
  if (code < 0) return Fail("cannot write the movie header", code);
  headerWritten_ = true;
  completeBytes_ = avio_tell(raw->pb);
  struct stat file {};
  if (stat(path.c_str(), &file) == 0) fileIdentity_ = {file.st_dev, file.st_ino};
  return true;
}

bool TrackEncoder::Encode(const QImage& image) {
  if (failed_ || finished_) return false;
  if (image.isNull()) return true;
  if (!ConvertIntoFrame(image)) return false;
  StampNextFrame(*frame_);
  return Send(frame_.get());
}

bool TrackEncoder::Encode(const QImage& image, int64_t start, int64_t duration) {
  if (failed_ || finished_) return false;
  if (image.isNull()) return true;
  if (!ConvertIntoFrame(image)) return false;
  ++frameIndex_;
  frame_->pts = start;
  frame_->pkt_duration = duration;
  durations_[start] = duration;
  return Send(frame_.get());
}

bool TrackEncoder::ConvertIntoFrame(const QImage& image) {
  if (int code = av_frame_make_writable(frame_.get()); code < 0) return Fail("frame buffer", code);
  return maker_.FromRgb(image, Form(), *frame_) || Fail("no pixel conversion", 0);
}

void TrackEncoder::StampNextFrame(AVFrame& frame) {
  int64_t start = FrameStart(frameIndex_, format_.timeScale, format_.frameDuration);
  int64_t next = FrameStart(frameIndex_ + 1, format_.timeScale, format_.frameDuration);
  ++frameIndex_;
  frame.pts = start;
  frame.pkt_duration = next - start;
  durations_[start] = next - start;
}

TrackForm TrackEncoder::Form() const { return {format_.width, format_.height, encoder_->pix_fmt}; }

// A picture showing the frame into the track's form, as a worker making a turn ahead puts it.
bool TrackEncoder::EncodeShown(const AVFrame& frame, int width, int height) {
  if (failed_ || finished_) return false;
  if (int code = av_frame_make_writable(frame_.get()); code < 0) return Fail("frame buffer", code);
  if (!maker_.FromFrame(frame, width, height, Form(), *frame_)) return Fail("no pixel conversion", 0);
  StampNextFrame(*frame_);
  return Send(frame_.get());
}

bool TrackEncoder::EncodeFrame(const AVFrame& frame) {
  if (failed_ || finished_) return false;
  AVFrame* sample = passed_.get();
  if (int code = av_frame_ref(sample, &frame); code < 0) return Fail("frame buffer", code);
  // What the decoder said about the frame is no instruction to the encoder (an I frame there
  // would force a keyframe here).
  while (sample->nb_side_data > 0) av_frame_remove_side_data(sample, sample->side_data[0]->type);
  sample->pict_type = AV_PICTURE_TYPE_NONE;
  sample->key_frame = 0;
  sample->color_range = encoder_->color_range;
  sample->colorspace = encoder_->colorspace;
  sample->color_primaries = encoder_->color_primaries;
  sample->color_trc = encoder_->color_trc;
  sample->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  StampNextFrame(*sample);
  const bool sent = Send(sample);
  av_frame_unref(sample);  // the encoder keeps its own reference
  return sent;
}

bool TrackEncoder::Encode(const QueuedPicture& picture) {
  if (picture.frame) {
    const AVFrame& frame = *picture.frame->frame;
    const bool whole = frame.width == picture.width && frame.height == picture.height;
    if (whole && TrackTakesAsItIs(frame, Form())) {
      framesUnconverted.fetch_add(1, std::memory_order_relaxed);
      return EncodeFrame(frame);
    }
    if (picture.image.isNull()) {
      if (whole && TrackScalesStraight(frame, Form())) framesUnconverted.fetch_add(1, std::memory_order_relaxed);
      return EncodeShown(frame, picture.width, picture.height);
    }
  }
  return Encode(picture.image);
}

bool TrackEncoder::Send(const AVFrame* frame) {
  int code = avcodec_send_frame(encoder_.get(), frame);
  if (code < 0 && code != AVERROR_EOF) return Fail("encoding failed", code);
  while (true) {
    code = avcodec_receive_packet(encoder_.get(), packet_.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail("encoding failed", code);
    if (auto found = durations_.find(packet_->pts); found != durations_.end()) {
      packet_->duration = found->second;
      durations_.erase(found);
    }
    if (!WritePacket()) return false;
  }
}

// Packets are flushed as they are written, so after a success the file on disk ends where the
// muxer's output stands: at the end of the last fragment written.
bool TrackEncoder::WritePacket() {
  packet_->stream_index = stream_->index;
  av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
  int code = av_write_frame(muxer_.get(), packet_.get());
  av_packet_unref(packet_.get());
  if (code < 0) return Fail("cannot write a sample", code);
  const int64_t written = avio_tell(muxer_->pb);
  if (written == completeBytes_) return true;
  completeBytes_ = written;
  return StillOnDisk();
}

// Writes into a file whose name was removed (its folder deleted) succeed but keep nothing: once
// a fragment is out, the name must still lead to the file being written.
bool TrackEncoder::StillOnDisk() {
  struct stat file {};
  const bool found = stat(path_.c_str(), &file) == 0;
  const int code = found ? 0 : AVERROR(errno);
  if (found && std::pair<uint64_t, uint64_t>(file.st_dev, file.st_ino) == fileIdentity_) return true;
  fileLost_ = true;  // whatever the name leads to now is not ours to cut back
  return Fail("the movie file was removed or replaced", code);
}

// A fragment cut off by a failed write would hold a sample pointing past the file's end.
void TrackEncoder::CutBackToCompleteFragments() {
  std::error_code ignored;
  if (std::filesystem::file_size(path_, ignored) > uint64_t(completeBytes_))
    std::filesystem::resize_file(path_, uint64_t(completeBytes_), ignored);
}

bool TrackEncoder::Finish() {
  if (finished_) return !failed_;
  finished_ = true;
  if (!failed_) Send(nullptr);  // the frames still inside the encoder
  // After a failed write the muxer's state no longer matches the file: no trailer then.
  if (headerWritten_ && !failed_) {
    if (int code = av_write_trailer(muxer_.get()); code < 0) Fail("cannot finish the movie", code);
  }
  if (muxer_) {
    if (int code = CloseOutputFile(*muxer_); code < 0) Fail("cannot finish the movie", code);
  }
  muxer_.reset();
  if (failed_ && headerWritten_ && !fileLost_) CutBackToCompleteFragments();
  return !failed_;
}

}  // namespace platform::writer
