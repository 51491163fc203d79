#include "tests/support/special_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testsupport {

bool MakePipe(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0600) == 0; }

BoundSocket::BoundSocket(const std::filesystem::path& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (fd_ < 0 || name.size() >= sizeof(address.sun_path)) return;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

BoundSocket::~BoundSocket() {
  if (fd_ >= 0) close(fd_);
}

namespace {

// Opens the pipe as its writer: possible only while a reader holds it, which then was waiting.
bool FreeBlockedReader(const std::filesystem::path& pipe) {
  const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) return false;
  close(writer);
  return true;
}

// Reads and drops what a writer sends until it closes its end (or the watch stops): a writer
// that met a pipe without reader would get SIGPIPE.
void DrainUntilClosed(int reader, const std::atomic<bool>& stop) {
  char chunk[1 << 16];
  while (!stop) {
    pollfd ready{reader, POLLIN, 0};
    if (poll(&ready, 1, 20) <= 0) continue;
    const ssize_t got = read(reader, chunk, sizeof chunk);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return;
  }
}

// Opens the pipe as its reader, which never blocks, and tells whether a writer was waiting: one
// still holds the pipe (data, or "try again" rather than end of file), or held it and has gone
// since (a hang-up, which a reader sees only after a writer held the pipe while it was open).
bool FreeBlockedWriter(const std::filesystem::path& pipe, const std::atomic<bool>& stop) {
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0) return false;
  char first[1];
  const ssize_t got = read(reader, first, sizeof first);
  pollfd hangUp{reader, POLLIN, 0};
  const bool writerSeen = got > 0 || (got < 0 && errno == EAGAIN) ||
                          (got == 0 && poll(&hangUp, 1, 0) == 1 && (hangUp.revents & POLLHUP));
  if (writerSeen && got != 0) DrainUntilClosed(reader, stop);
  close(reader);
  return writerSeen;
}

}  // namespace

PipeWatch::PipeWatch(std::filesystem::path pipe, std::chrono::milliseconds grace)
    : thread_([this, pipe = std::move(pipe), grace] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop_) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (std::chrono::steady_clock::now() - start < grace) continue;
          if (FreeBlockedReader(pipe) || FreeBlockedWriter(pipe, stop_)) ++released_;
        }
      }) {}

PipeWatch::~PipeWatch() { Stop(); }

int PipeWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  return released_;
}

mode_t Permissions(const std::filesystem::path& file) {
  struct stat status {};
  return stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace testsupport
