#include "tests/support/shared_fixtures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "tests/support/support.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// The build tree's cache folder; a test program run outside it uses the temporary folder.
fs::path CacheFolder() {
#ifdef KOVREL_FIXTURE_CACHE
  fs::path folder = KOVREL_FIXTURE_CACHE;
#else
  fs::path folder = fs::temp_directory_path() / "kovrel-fixture-cache";
#endif
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

// The ffmpeg the tests run, by size and time: a cache made by another build of it is not used.
std::string FfmpegStamp() {
  static const std::string stamp = [] {
    const char* paths = std::getenv("PATH");
    std::string rest = paths ? paths : "/usr/bin";
    for (std::size_t start = 0; start <= rest.size();) {
      std::size_t end = rest.find(':', start);
      if (end == std::string::npos) end = rest.size();
      const std::string candidate = rest.substr(start, end - start) + "/ffmpeg";
      struct stat info {};
      if (stat(candidate.c_str(), &info) == 0 && access(candidate.c_str(), X_OK) == 0)
        return std::to_string(info.st_size) + ":" + std::to_string(info.st_mtime);
      start = end + 1;
    }
    return std::string("none");
  }();
  return stamp;
}

// FNV-1a over the ffmpeg stamp and the arguments: two recipes never share a file.
std::string RecipeKey(const std::vector<std::string>& args) {
  uint64_t hash = 14695981039346656037ull;
  auto add = [&](const std::string& text) {
    for (char c : text) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    hash = (hash ^ 0xffu) * 1099511628211ull;  // an end mark: {"ab","c"} is not {"a","bc"}
  };
  add(FfmpegStamp());
  for (const std::string& arg : args) add(arg);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// An exclusive lock on a file, let go when the object goes (or the process ends).
class FileLock {
public:
  explicit FileLock(const fs::path& file) : fd_(open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }

private:
  int fd_;
};

}  // namespace

fs::path SharedFfmpegFile(std::vector<std::string> args, const std::string& extension) {
  const fs::path folder = CacheFolder();
  args.push_back(extension);
  const std::string name = RecipeKey(args) + extension;
  args.pop_back();
  const fs::path file = folder / name;
  FileLock lock(folder / (name + ".lock"));
  if (!lock.Held()) return {};
  std::error_code error;
  if (fs::is_regular_file(file, error)) return file;
  // Made under a name of this process's own: a maker killed half-way leaves nothing that
  // looks finished.
  const fs::path part = folder / (".part-" + std::to_string(getpid()) + "-" + name);
  args.push_back(part.string());
  const bool made = FfmpegUncached(args);
  if (made) fs::rename(part, file, error);
  if (!made || error) {
    fs::remove(part, error);
    return {};
  }
  return file;
}

bool FfmpegOnce(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  const fs::path output = args.back();
  const fs::path cached =
      SharedFfmpegFile(std::vector<std::string>(args.begin(), args.end() - 1), output.extension().string());
  std::error_code error;
  return !cached.empty() && fs::copy_file(cached, output, fs::copy_options::overwrite_existing, error) && !error;
}

}  // namespace testsupport
