#include "tests/support/special_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

PipeWatch::PipeWatch(std::filesystem::path pipe, std::chrono::milliseconds grace)
    : thread_([this, pipe = std::move(pipe), grace] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop_) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (std::chrono::steady_clock::now() - start < grace) continue;
          // Opens only while a reader holds the pipe: then the reader was waiting for a writer.
          const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (writer < 0) continue;
          ++released_;
          close(writer);
        }
      }) {}

PipeWatch::~PipeWatch() { Stop(); }

int PipeWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  return released_;
}

}  // namespace testsupport
