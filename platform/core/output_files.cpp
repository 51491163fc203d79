#include "platform/core/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileDescriptor CreateRegularFile(const std::filesystem::path& path) {
  // Non-blocking so that a named pipe fails the open (no reader) instead of waiting for one;
  // truncating does nothing to a pipe or a device, and a regular file ignores the flag.
  FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
  if (!fd) return {};
  struct stat status {};
  int reason = ENXIO;
  if (fstat(fd.Get(), &status) != 0)
    reason = errno;
  else if (S_ISREG(status.st_mode))
    return fd;
  fd = FileDescriptor();  // closed before errno is set: a failed close would change it
  errno = reason;
  return {};
}

bool WriteWhole(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    bytes += put;
    size -= std::size_t(put);
  }
  return true;
}

}  // namespace platform
