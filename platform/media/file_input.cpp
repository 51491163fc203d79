#include "platform/media/file_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/opt.h>
}

namespace platform {
namespace {

// Large reads: one system call brings in several packets of a high-bitrate clip.
constexpr int kBufferBytes = 64 * 1024;

struct FileReader : ff::IoSource {
  FileReader(std::shared_ptr<const KeptFile> kept, AVIOInterruptCB interrupted)
      : file(std::move(kept)), interrupt(interrupted) {}
  std::shared_ptr<const KeptFile> file;
  int64_t position = 0;
  AVIOInterruptCB interrupt;  // the input's own, asked before each read as for a file by path
};

int Read(void* opaque, uint8_t* buffer, int size) {
  auto& reader = *static_cast<FileReader*>(opaque);
  if (reader.interrupt.callback && reader.interrupt.callback(reader.interrupt.opaque)) return AVERROR_EXIT;
  for (;;) {
    ssize_t got = pread(reader.file->Descriptor(), buffer, std::size_t(size), reader.position);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return AVERROR(errno);
    if (got == 0) return AVERROR_EOF;
    reader.position += got;
    return int(got);
  }
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  auto& reader = *static_cast<FileReader*>(opaque);
  whence &= ~AVSEEK_FORCE;
  int64_t base = 0;
  if (whence == AVSEEK_SIZE || whence == SEEK_END) {
    struct stat status {};
    if (fstat(reader.file->Descriptor(), &status) != 0) return AVERROR(errno);
    if (whence == AVSEEK_SIZE) return status.st_size;
    base = status.st_size;
  } else if (whence == SEEK_CUR) {
    base = reader.position;
  } else if (whence != SEEK_SET) {
    return AVERROR(EINVAL);
  }
  if (offset > INT64_MAX - base || base + offset < 0) return AVERROR(EINVAL);
  reader.position = base + offset;
  return reader.position;
}

ff::IoContext MakeReader(const std::shared_ptr<const KeptFile>& file, AVIOInterruptCB interrupt) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (!buffer) return nullptr;
  ff::IoContext io(avio_alloc_context(buffer, kBufferBytes, 0, nullptr, Read, nullptr, Seek));
  if (!io) {
    av_free(buffer);
    return nullptr;
  }
  io->opaque = new (std::nothrow) FileReader(file, interrupt);
  if (!io->opaque) return nullptr;
  return io;
}

// A demuxer given a file by name opens it itself; the others named here read their file for
// the names of others (playlists, manifests, concatenation scripts, session descriptions,
// compositions) and open those, by path or by address.
bool ReadsOtherResources(const AVInputFormat& format) {
  if (format.flags & AVFMT_NOFILE) return true;
  for (const char* name : {"hls", "dash", "concat", "sdp", "rtp", "rtsp", "sap", "imf", "image2"})
    if (av_match_name(name, format.name)) return true;
  return false;
}

// Whatever the demuxer would open besides the movie's own file is refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Nothing the demuxer reads opens another file or reaches the network: every nested open is
// refused, no protocol is allowed (for the demuxers that open their own connections), and a
// demuxer that needs other resources never reads the file at all.
int ConfineToTheOneFile(AVFormatContext& context, AVIOContext& io, const std::filesystem::path& path) {
  context.io_open = RefuseNestedOpen;
  if (int set = av_opt_set(&context, "protocol_whitelist", "", 0); set < 0) return set;
  const AVInputFormat* format = nullptr;
  // The probe leaves what it read in the reader's buffer: the open probes the same bytes again.
  int probed = av_probe_input_buffer2(&io, &format, path.c_str(), &context, 0, context.format_probesize);
  if (probed < 0) return probed;
  return !format || ReadsOtherResources(*format) ? AVERROR(EPERM) : 0;
}

}  // namespace

ff::InputContext OpenInput(AVFormatContext* context, const std::filesystem::path& path,
                           const std::shared_ptr<const KeptFile>& file, int* error) {
  if (error) *error = 0;
  if (!context) return nullptr;
  // Never by path through FFmpeg's own file reader: it would open a pipe, and block on it.
  std::shared_ptr<const KeptFile> source = file ? file : KeptFile::OpenForOneReader(path);
  ff::IoContext io = source ? MakeReader(source, context->interrupt_callback) : nullptr;
  if (!io) {
    avformat_free_context(context);
    return nullptr;
  }
  context->pb = io.get();
  context->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (int confined = ConfineToTheOneFile(*context, *io, path); confined < 0) {
    if (error) *error = confined;
    avformat_free_context(context);
    return nullptr;
  }
  // A failed open frees the context but leaves a custom AVIOContext to its owner.
  if (int opened = avformat_open_input(&context, path.c_str(), nullptr, nullptr); opened < 0) {
    if (error) *error = opened;
    return nullptr;
  }
  io.release();  // the input owns it now (ff::InputContextDeleter)
  ff::InputContext input(context);
  // The open probed the bytes the check did, so this holds; the check stays beside the open.
  if (ReadsOtherResources(*input->iformat)) {
    if (error) *error = AVERROR(EPERM);
    return nullptr;
  }
  return input;
}

ff::InputContext OpenInput(const std::filesystem::path& path, const std::shared_ptr<const KeptFile>& file,
                           int* error) {
  return OpenInput(avformat_alloc_context(), path, file, error);
}

}  // namespace platform
