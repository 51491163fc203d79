/*
 * Writes an FFmpeg output through an AVIOContext of the program's own over a descriptor from
 * CreateRegularFile, so that FFmpeg never opens the path itself. OpenOutputFile creates the file,
 * a 64 KiB buffer and a write-only context whose opaque is a FileWriter. WriteOutput and
 * SeekOutput reach the descriptor back through OutputFileOf. CloseOutputFile detaches the context
 * from the output, flushes it and closes the descriptor, and reports the first error it met.
 */
#include "platform/media/file_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

#include "platform/core/output_files.h"

namespace platform {
namespace {

// Large writes: a fragment of a high-bitrate track goes out in a few system calls.
constexpr int kOutputBufferBytes = 64 * 1024;

// FFmpeg 7 hands the bytes to write as const.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using OutgoingBytes = const uint8_t*;
#else
using OutgoingBytes = uint8_t*;
#endif

struct FileWriter : ff::IoSource {
  explicit FileWriter(FileDescriptor opened) : file(std::move(opened)) {}
  FileDescriptor file;
};

// opaque was stored as an ff::IoSource pointer, so it is turned back into that base before the
// downcast.
FileDescriptor& OutputFileOf(void* opaque) { return static_cast<FileWriter*>(static_cast<ff::IoSource*>(opaque))->file; }

int WriteOutput(void* opaque, OutgoingBytes bytes, int size) {
  // A failed write is reported with the errno it left.
  if (!WriteWhole(OutputFileOf(opaque).Get(), reinterpret_cast<const char*>(bytes), std::size_t(size)))
    return AVERROR(errno);
  return size;
}

int64_t SeekOutput(void* opaque, int64_t offset, int whence) {
  const int fd = OutputFileOf(opaque).Get();
  // FFmpeg may add AVSEEK_FORCE to whence; lseek must get a plain SEEK_ value.
  whence &= ~AVSEEK_FORCE;
  // AVSEEK_SIZE asks for the file's size without moving the position.
  if (whence == AVSEEK_SIZE) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
  }
  const off_t at = lseek(fd, off_t(offset), whence);
  return at < 0 ? AVERROR(errno) : int64_t(at);
}

}  // namespace

int OpenOutputFile(AVFormatContext& output, const std::filesystem::path& path) {
  FileDescriptor file = CreateRegularFile(path);
  if (!file) return AVERROR(errno);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kOutputBufferBytes));
  if (!buffer) return AVERROR(ENOMEM);
  ff::IoContext io(avio_alloc_context(buffer, kOutputBufferBytes, 1, nullptr, nullptr, WriteOutput, SeekOutput));
  if (!io) {
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  // Stored as the base pointer that OutputFileOf expects. If allocation fails, ENOMEM is returned.
  io->opaque = static_cast<ff::IoSource*>(new (std::nothrow) FileWriter(std::move(file)));
  if (!io->opaque) return AVERROR(ENOMEM);
  output.pb = io.release();  // the output owns it now (ff::OutputContextDeleter)
  // Marks pb as supplied by the program rather than opened by avio_open.
  output.flags |= AVFMT_FLAG_CUSTOM_IO;
  return 0;
}

int CloseOutputFile(AVFormatContext& output) {
  if (!output.pb) return 0;
  // Nulling output.pb first makes a second call return 0.
  ff::IoContext io(std::exchange(output.pb, nullptr));
  avio_flush(io.get());
  int code = io->error;
  // A close error is reported only when no write error came before it.
  if (!OutputFileOf(io->opaque).Close() && code >= 0) code = AVERROR(errno);
  return code;
}

}  // namespace platform
