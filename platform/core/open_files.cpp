#include "platform/core/open_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace platform {
namespace {

// Descriptors left to the rest of the program (the output and its temporaries, decoders of
// movies past the limit that read by path, Qt) once movies have taken the others.
constexpr rlim_t kLeftForTheRest = 64;

std::atomic<int> keptFiles{0};

bool FewDescriptorsLeft(int fd) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return false;
  // The lowest free number is given: every descriptor below this one is taken.
  return rlim_t(fd) + kLeftForTheRest >= files.rlim_cur;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() { return std::exchange(fd_, -1); }

// Never retried: the descriptor is gone even when close reports EINTR.
bool FileDescriptor::Close() { return fd_ < 0 || close(Release()) == 0; }

namespace {

FileDescriptor OpenRegularFile(const std::filesystem::path& path) {
  // Non-blocking so that a named pipe cannot hang the open; regular files read as usual.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status {};
  if (!fd || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return fd;
}

}  // namespace

std::shared_ptr<const KeptFile> KeptFile::Open(const std::filesystem::path& path) {
  FileDescriptor fd = OpenRegularFile(path);
  if (!fd || FewDescriptorsLeft(fd.Get())) return nullptr;
  return std::shared_ptr<const KeptFile>(new KeptFile(std::move(fd), true));
}

std::shared_ptr<const KeptFile> KeptFile::OpenForOneReader(const std::filesystem::path& path) {
  FileDescriptor fd = OpenRegularFile(path);
  if (!fd) return nullptr;
  return std::shared_ptr<const KeptFile>(new KeptFile(std::move(fd), false));
}

KeptFile::KeptFile(FileDescriptor fd, bool counted) : fd_(std::move(fd)), counted_(counted) {
  if (counted_) ++keptFiles;
}

KeptFile::~KeptFile() {
  if (counted_) --keptFiles;
}

int KeptFileCount() { return keptFiles.load(); }

void RaiseOpenFileLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

}  // namespace platform
