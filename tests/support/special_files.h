#pragma once
// Files that are not what their names say: a named pipe and a Unix socket, made in a test's
// folder, and a watch that sets free whatever blocks on opening such a pipe, to read or to write.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <sys/stat.h>

namespace testsupport {

// A named pipe with no writer; false when the system refuses.
bool MakePipe(const std::filesystem::path& path);

// A Unix socket bound at the path while the object lives.
class BoundSocket {
public:
  explicit BoundSocket(const std::filesystem::path& path);
  ~BoundSocket();
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool Bound() const { return bound_; }

private:
  int fd_ = -1;
  bool bound_ = false;
};

// Once `grace` has passed, opens the other end of the pipe over and over: a reader blocked in
// open() for want of a writer, or a writer for want of a reader, goes on, and the watch counts
// that it had to. A writer set free has what it writes read and dropped until it closes the
// pipe: stop the watch only once it has. Whatever never blocks is gone before the grace is over.
class PipeWatch {
public:
  PipeWatch(std::filesystem::path pipe, std::chrono::milliseconds grace);
  ~PipeWatch();
  PipeWatch(const PipeWatch&) = delete;
  PipeWatch& operator=(const PipeWatch&) = delete;
  // How many times a blocked reader or writer was set free; stops the watch.
  int Stop();

private:
  std::atomic<bool> stop_{false};
  std::atomic<int> released_{0};
  std::thread thread_;
};

// The process's file mode mask for as long as the object lives.
class Umask {
public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

private:
  mode_t previous_;
};

// The permission bits of `file`, 0 when it cannot be read.
mode_t Permissions(const std::filesystem::path& file);

}  // namespace testsupport
