#pragma once
// A lower file size limit for this process while the object lives: writes past it fail with
// EFBIG ("File too large") at the kernel, the lowest layer a test can fail a write at.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace testsupport {

class FileSizeLimit {
public:
  explicit FileSizeLimit(uint64_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // the program ignores it too; a test must not die of it first
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit lower = previous_;
    lower.rlim_cur = rlim_t(bytes);
    applied_ = setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Applied() const { return applied_; }

private:
  rlimit previous_{};
  bool applied_ = false;
};

}  // namespace testsupport
