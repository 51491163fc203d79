#pragma once
// Files a movie keeps open while it lives, so that it reads the file it was opened on whatever
// later happens to the path (deleted, renamed, replaced), and the open-file limit they count
// against.
#include <filesystem>
#include <memory>

namespace platform {

// One open descriptor, closed when the owner goes.
class FileDescriptor {
public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release();
  // Closes it now; false when the system reports a failure (data written may not have reached
  // the file).
  bool Close();

private:
  int fd_ = -1;
};

// A regular file (links followed) opened for reading and shared by everything that reads it for
// one movie. A pipe, socket or device is never one: reading it could block for ever.
class KeptFile {
public:
  // None when the file cannot be opened, is no regular file, or when few descriptors are
  // left (the rest of the program needs some): the movie then reads by path.
  static std::shared_ptr<const KeptFile> Open(const std::filesystem::path& path);
  // The same file for one reader that cannot keep one (past the limit), not counted as kept;
  // none when it cannot be opened or is no regular file.
  static std::shared_ptr<const KeptFile> OpenForOneReader(const std::filesystem::path& path);
  ~KeptFile();
  KeptFile(const KeptFile&) = delete;
  KeptFile& operator=(const KeptFile&) = delete;

  int Descriptor() const { return fd_.Get(); }

private:
  KeptFile(FileDescriptor fd, bool counted);
  FileDescriptor fd_;
  bool counted_;
};

// Files kept open by all movies together (tests).
int KeptFileCount();

// Raises the soft limit on open files to the hard limit: a render keeps one descriptor a clip.
// Quietly leaves it when the system refuses.
void RaiseOpenFileLimit();

}  // namespace platform
