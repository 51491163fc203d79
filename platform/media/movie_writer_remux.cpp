/*
 * RemuxToMov reads a movie back and copies its video and audio packets into a ".NAME.PID.part"
 * file beside the destination, then renames that file over the destination once the copy has
 * finished. The destination therefore holds either the old file or the complete new one.
 * RemoveStaleTemporaries deletes such files whose process has ended. CopyRegularFile is a plain
 * byte copy, and CountVideoSamples and ProbeTracks take a light look at a file; each of the three
 * file readers opens its movie through ReadBack.
 */
#include "platform/media/movie_writer_remux.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/file_input.h"
#include "platform/media/file_output.h"
#include "platform/core/folderitem.h"
#include "platform/core/open_files.h"
#include "platform/core/output_files.h"

namespace platform::writer {
namespace {

// Stores the reason and returns false, so each failure path is a single return.
bool Failed(std::string& error, std::string text) {
  error = std::move(text);
  return false;
}

// Through the regular-file gate, as every read: a pipe, socket or device in the file's place is
// no movie, and nothing waits on it.
ff::InputContext ReadBack(const std::filesystem::path& path, int* code = nullptr) {
  ff::InputContext input = OpenInput(path, nullptr, code);
  // A text file reads as the "tty" format, with a made-up video stream: it is no movie.
  if (!input || std::strcmp(input->iformat->name, "tty") == 0) return nullptr;
  return input;
}

// ".NAME.PID.part": the process id lets a later render tell a temporary whose writer is gone.
std::filesystem::path TemporaryBeside(const std::filesystem::path& destination) {
  return destination.parent_path() /
         ("." + destination.filename().string() + "." + std::to_string(getpid()) + ".part");
}

// The process id in a name of the form ".NAME.PID.part"; none for any other name.
std::optional<long> TemporaryOwner(const std::string& name) {
  const std::string suffix = ".part";
  // The shortest accepted name is ".a.1.part", 9 characters: a dot, one character of NAME, a dot,
  // one digit and ".part".
  if (name.size() < 1 + 1 + 1 + 1 + suffix.size() || name[0] != '.') return std::nullopt;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return std::nullopt;
  // For ".clip.mov.4321.part" the stem is "clip.mov.4321"; rfind takes the last dot, so a NAME
  // with dots of its own still parses, and a dot at 0 means an empty NAME.
  const std::string stem = name.substr(1, name.size() - 1 - suffix.size());  // NAME.PID
  const std::size_t dot = stem.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string digits = stem.substr(dot + 1);
  // At most nine digits with no leading zero keeps stol within range and rejects "0" and padded
  // numbers.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stol(digits);
}

// Copies the packets of `input` into a new .mov at `path`; false with `error` set on failure.
bool CopyStreams(AVFormatContext& input, const std::filesystem::path& path, std::string& error) {
  AVFormatContext* raw = nullptr;
  if (int code = avformat_alloc_output_context2(&raw, nullptr, "mov", path.c_str()); code < 0)
    return Failed(error, ff::ErrorText(code));
  ff::OutputContext output(raw);
  // Maps each input stream to its output index; -1 marks streams left out (neither video nor
  // audio, or cover pictures), whose packets are skipped.
  std::vector<int> streamMap(input.nb_streams, -1);
  int32_t videoTimeScale = 0;
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    const AVStream* in = input.streams[i];
    AVMediaType type = in->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
    if (in->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    AVStream* out = avformat_new_stream(raw, nullptr);
    if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
      return Failed(error, "a track could not be copied");
    // Cleared so the mov muxer chooses its own tag for the codec, not one carried over from the
    // source container.
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    out->avg_frame_rate = in->avg_frame_rate;
    // The first video stream's time-base denominator becomes the output's video timescale, e.g.
    // 600 for a time base of 1/600.
    if (type == AVMEDIA_TYPE_VIDEO && !videoTimeScale) videoTimeScale = in->time_base.den;
    streamMap[i] = out->index;
  }
  if (raw->nb_streams == 0) return Failed(error, "the movie holds no track");
  if (int code = OpenOutputFile(*raw, path); code < 0) return Failed(error, ff::ErrorText(code));
  AVDictionary* options = nullptr;
  if (videoTimeScale > 0) av_dict_set_int(&options, "video_track_timescale", videoTimeScale, 0);
  int code = avformat_write_header(raw, &options);
  av_dict_free(&options);
  if (code < 0) return Failed(error, ff::ErrorText(code));

  ff::Packet packet = ff::MakePacket();
  if (!packet) return Failed(error, ff::ErrorText(AVERROR(ENOMEM)));
  while ((code = av_read_frame(&input, packet.get())) >= 0) {
    // A packet whose stream index lies past the map is dropped like those of left-out streams.
    int target = packet->stream_index < int(streamMap.size()) ? streamMap[packet->stream_index] : -1;
    if (target < 0) {
      av_packet_unref(packet.get());
      continue;
    }
    av_packet_rescale_ts(packet.get(), input.streams[packet->stream_index]->time_base,
                         raw->streams[target]->time_base);
    packet->stream_index = target;
    // The source's byte offset means nothing in the new file.
    packet->pos = -1;
    code = av_interleaved_write_frame(raw, packet.get());
    if (code < 0) return Failed(error, ff::ErrorText(code));
  }
  // The loop also ends on a read error; only AVERROR_EOF counts as a complete copy.
  if (code != AVERROR_EOF) return Failed(error, ff::ErrorText(code));
  if ((code = av_write_trailer(raw)) < 0) return Failed(error, ff::ErrorText(code));
  if ((code = CloseOutputFile(*raw)) < 0) return Failed(error, ff::ErrorText(code));
  return true;
}

}  // namespace

bool RemuxToMov(const std::filesystem::path& source, const std::filesystem::path& destination,
                std::string& error) {
  int opened = 0;
  ff::InputContext input = ReadBack(source, &opened);
  // opened holds OpenInput's code; a negative one gives the system's text, otherwise (e.g. a file
  // read as "tty") a fixed message.
  if (!input) return Failed(error, opened < 0 ? ff::ErrorText(opened) : "the movie could not be read back");
  KeepRunningPastFileSizeLimit();
  std::filesystem::path temporary = TemporaryBeside(destination);
  std::error_code ignored;
  // The destination is not touched yet; removing the partial temporary leaves no .part behind.
  if (!CopyStreams(*input, temporary, error)) {
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  // Closed before the rename, so the file it read, which is the destination itself when the two
  // paths are equal, is no longer held open.
  input.reset();
  std::error_code renamed;
  // The temporary sits in the destination's folder, so the rename replaces the destination in one
  // step.
  std::filesystem::rename(temporary, destination, renamed);
  if (renamed) {
    error = renamed.message();
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

void RemoveStaleTemporaries(const std::filesystem::path& folder) {
  std::error_code failed;
  // Stops on the first directory error, so a folder that cannot be read has nothing removed.
  for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
       entry.increment(failed)) {
    const auto owner = TemporaryOwner(entry->path().filename().string());
    // This process's own temporaries are skipped, as one of its remuxes may be writing them.
    if (!owner || *owner == long(getpid())) continue;
    std::error_code ignored;
    if (!entry->is_regular_file(ignored) || entry->is_symlink(ignored)) continue;
    // Signal 0 only probes: success or EPERM means the process exists; only ESRCH, no such
    // process, lets the file go.
    if (kill(pid_t(*owner), 0) == 0 || errno != ESRCH) continue;  // its writer may still run
    std::filesystem::remove(entry->path(), ignored);
  }
}

bool CopyRegularFile(const std::filesystem::path& source, const std::filesystem::path& destination) {
  const auto file = KeptFile::OpenForOneReader(source);
  std::error_code unknown;
  // A copy onto itself would empty the file it reads.
  if (!file || std::filesystem::equivalent(source, destination, unknown)) return false;
  KeepRunningPastFileSizeLimit();
  FileDescriptor out = CreateRegularFile(destination);
  if (!out) return false;
  char chunk[1 << 16];
  for (int64_t at = 0;;) {
    // Reads at an explicit offset; EINTR retries the same read, 0 is end of file, where Close's
    // result decides success, and a negative result fails.
    const ssize_t got = pread(file->Descriptor(), chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 && out.Close();
    if (!WriteWhole(out.Get(), chunk, std::size_t(got))) return false;
    at += got;
  }
}

std::optional<int64_t> CountVideoSamples(const std::filesystem::path& path) {
  ff::InputContext input = ReadBack(path);
  if (!input) return std::nullopt;
  int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // A movie without video gives 0, not none.
  if (video < 0) return 0;
  ff::Packet packet = ff::MakePacket();
  if (!packet) return std::nullopt;
  int64_t samples = 0;
  // Each packet of the video stream is one sample; reading stops at the end or the first error, so
  // a damaged tail counts only what was read before it.
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == video) ++samples;
    av_packet_unref(packet.get());
  }
  return samples;
}

std::optional<FileTracks> ProbeTracks(const std::filesystem::path& path) {
  ff::InputContext input = ReadBack(path);
  // A file without streams is taken as no movie.
  if (!input || input->nb_streams == 0) return std::nullopt;
  FileTracks found;
  bool videoSeen = false;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    TrackInfo track;
    // Cover pictures stay 0 x 0; only the first real video track's denominator is taken, and the
    // default 600 stays when it is not positive.
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      track = {stream->codecpar->width, stream->codecpar->height};
      if (!videoSeen && stream->time_base.den > 0) found.videoTimeScale = stream->time_base.den;
      videoSeen = true;
    }
    // Every stream gets an entry, so entry i describes stream i.
    found.tracks.push_back(track);
  }
  return found;
}

}  // namespace platform::writer
