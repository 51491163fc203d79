/*
 * Rewrites a movie file as a plain .mov by copying its video and audio packets without
 * re-encoding, and probes a file's tracks. RemuxToMov opens the source and has CopyStreams write a
 * temporary file beside the destination. Only after the trailer and the close succeed is that file
 * renamed over the destination; on any failure the temporary is removed. ProbeTracks lists every
 * stream, with the size of each video track and the first video track's timescale.
 */
#include "platform/movie_writer_remux.h"

#include <cstring>
#include <random>
#include <vector>

#include "platform/ffmpeg_util.h"

namespace platform::writer {
namespace {

// Lets each failure be one return statement: it sets the message and yields false.
bool Failed(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

ff::InputContext OpenInput(const std::filesystem::path& path) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  // Wrapping the input before the format check means the early return below closes it.
  ff::InputContext input(raw);
  // A text file reads as the "tty" format, with a made-up video stream: it is no movie.
  if (std::strcmp(raw->iformat->name, "tty") == 0) return nullptr;
  return input;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& destination) {
  // The temporary sits in the destination's folder so the final rename stays within one file
  // system. The random part makes a clash with another remux's temporary unlikely, e.g.
  // ".clip.mov.482913.part".
  std::random_device seed;
  return destination.parent_path() /
         ("." + destination.filename().string() + "." + std::to_string(seed() % 1000000) + ".part");
}

// Copies the packets of `input` into a new .mov at `path`; false with `error` set on failure.
bool CopyStreams(AVFormatContext& input, const std::filesystem::path& path, std::string& error) {
  AVFormatContext* raw = nullptr;
  if (int code = avformat_alloc_output_context2(&raw, nullptr, "mov", path.c_str()); code < 0)
    return Failed(error, "cannot make the movie: " + ff::ErrorText(code));
  ff::OutputContext output(raw);
  // Maps each input stream index to its output index; -1 marks a dropped stream, whose packets are
  // skipped below.
  std::vector<int> streamMap(input.nb_streams, -1);
  int32_t videoTimeScale = 0;
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    const AVStream* in = input.streams[i];
    AVMediaType type = in->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
    if (in->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    AVStream* out = avformat_new_stream(raw, nullptr);
    if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
      return Failed(error, "cannot copy a track");
    // A zero tag lets the mov muxer choose the tag for the codec, since the source container's tag
    // may not fit a .mov.
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    out->avg_frame_rate = in->avg_frame_rate;
    // The first video stream's timebase denominator becomes the movie's video timescale; e.g. a
    // 1/600 timebase keeps 600 units per second, so sample times need no rounding.
    if (type == AVMEDIA_TYPE_VIDEO && !videoTimeScale) videoTimeScale = in->time_base.den;
    streamMap[i] = out->index;
  }
  // A source with only other kinds of streams fails here, before any file is created.
  if (raw->nb_streams == 0) return Failed(error, "no track to copy");
  if (int code = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE); code < 0)
    return Failed(error, "cannot open " + path.string() + ": " + ff::ErrorText(code));
  AVDictionary* options = nullptr;
  if (videoTimeScale > 0) av_dict_set_int(&options, "video_track_timescale", videoTimeScale, 0);
  int code = avformat_write_header(raw, &options);
  av_dict_free(&options);
  if (code < 0) return Failed(error, "cannot write the movie header: " + ff::ErrorText(code));

  ff::Packet packet = ff::MakePacket();
  if (!packet) return Failed(error, "out of memory");
  while ((code = av_read_frame(&input, packet.get())) >= 0) {
    // Streams that were dropped, or that appeared after the map was built, have no target, and
    // their packets are freed.
    int target = packet->stream_index < int(streamMap.size()) ? streamMap[packet->stream_index] : -1;
    if (target < 0) {
      av_packet_unref(packet.get());
      continue;
    }
    // Timestamps move from the input timebase to the one the muxer settled on, which writing the
    // header may have changed.
    av_packet_rescale_ts(packet.get(), input.streams[packet->stream_index]->time_base,
                         raw->streams[target]->time_base);
    packet->stream_index = target;
    // The byte position belonged to the source file and means nothing in the new one.
    packet->pos = -1;
    code = av_interleaved_write_frame(raw, packet.get());
    if (code < 0) return Failed(error, "cannot write a sample: " + ff::ErrorText(code));
  }
  if (code != AVERROR_EOF) return Failed(error, "cannot read a sample: " + ff::ErrorText(code));
  // Both the trailer and the close are checked, because the index is written at the trailer and a
  // failed final flush leaves the file incomplete.
  if ((code = av_write_trailer(raw)) < 0)
    return Failed(error, "cannot finish the movie: " + ff::ErrorText(code));
  if ((code = avio_closep(&raw->pb)) < 0)
    return Failed(error, "cannot finish the movie: " + ff::ErrorText(code));
  return true;
}

}  // namespace

bool RemuxToMov(const std::filesystem::path& source, const std::filesystem::path& destination,
                std::string& error) {
  ff::InputContext input = OpenInput(source);
  if (!input) return Failed(error, "cannot read " + source.string());
  std::filesystem::path temporary = TemporaryBeside(destination);
  std::error_code ignored;
  if (!CopyStreams(*input, temporary, error)) {
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  // The source is closed before the rename, which matters when the finished copy replaces the very
  // file being read.
  input.reset();
  std::error_code renamed;
  // If the rename fails, the temporary is removed and the old destination stays as it was.
  std::filesystem::rename(temporary, destination, renamed);
  if (renamed) {
    error = "cannot rename the finished movie: " + renamed.message();
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

std::optional<FileTracks> ProbeTracks(const std::filesystem::path& path) {
  ff::InputContext input = OpenInput(path);
  // Unreadable files, text files and files without streams give nullopt.
  if (!input || input->nb_streams == 0) return std::nullopt;
  FileTracks found;
  bool videoSeen = false;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    // Every stream gets an entry, so entries follow the file's stream order; non-video streams and
    // cover art keep a default TrackInfo.
    TrackInfo track;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      track = {stream->codecpar->width, stream->codecpar->height};
      // Only the first real video track sets the timescale, and only when its denominator is
      // positive.
      if (!videoSeen && stream->time_base.den > 0) found.videoTimeScale = stream->time_base.den;
      videoSeen = true;
    }
    found.tracks.push_back(track);
  }
  return found;
}

}  // namespace platform::writer
