#include "platform/core/folder_listing.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <mutex>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kSecond = 1'000'000'000;
// A few clock ticks of the kernel, which stamps changes with a clock read once per tick.
constexpr int64_t kTickSpan = 50'000'000;
// Stamps kept to the whole second, or to FAT's two, plus a tick.
constexpr int64_t kWholeSecondSpan = 3 * kSecond;
// A walk works through one folder at a time; a few more serve callers that come back.
constexpr std::size_t kFoldersKept = 16;

struct CachedListing {
  fs::path folder;
  FolderStamp stamp;
  bool settled = false;
  FolderNames names;
};

std::mutex cacheMutex;
std::list<CachedListing> cache;  // the most recently used first
std::atomic<uint64_t> listingsMade{0};

int64_t WallClockNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Entry names in byte order; empty for a folder that cannot be read.
std::vector<std::string> SortedNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(folder, error), end;
  for (; !error && it != end; it.increment(error)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Nanoseconds from the stamp to `later`; a stamp more than a few seconds away counts as that
// far, so that one from a far year cannot overflow.
int64_t NanosecondsAfter(int64_t seconds, int64_t nanoseconds, int64_t later) {
  const int64_t laterSeconds = later / kSecond;
  if (seconds < laterSeconds - 10) return 10 * kSecond;
  if (seconds > laterSeconds + 10) return -10 * kSecond;
  return (laterSeconds - seconds) * kSecond + later % kSecond - nanoseconds;
}

// Whether a change made after `listedAt` is sure to get another value of this stamp.
bool StampMoves(int64_t seconds, int64_t nanoseconds, int64_t listedAt) {
  const int64_t span = nanoseconds == 0 ? kWholeSecondSpan : kTickSpan;
  return NanosecondsAfter(seconds, nanoseconds, listedAt) > span;
}

}  // namespace

bool ReadFolderStamp(const fs::path& folder, FolderStamp& stamp) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  stamp.device = uint64_t(status.st_dev);
  stamp.inode = uint64_t(status.st_ino);
  stamp.size = int64_t(status.st_size);
  stamp.modifiedSeconds = int64_t(status.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = int64_t(status.st_mtim.tv_nsec);
  stamp.changedSeconds = int64_t(status.st_ctim.tv_sec);
  stamp.changedNanoseconds = int64_t(status.st_ctim.tv_nsec);
  return true;
}

// A change goes unseen only when it leaves both stamps as they were.
bool ListingSettled(const FolderStamp& stamp, int64_t listedAtNanoseconds) {
  return StampMoves(stamp.modifiedSeconds, stamp.modifiedNanoseconds, listedAtNanoseconds) ||
         StampMoves(stamp.changedSeconds, stamp.changedNanoseconds, listedAtNanoseconds);
}

FolderNames ListFolder(const fs::path& folder) {
  FolderStamp stamp;
  if (!ReadFolderStamp(folder, stamp)) return nullptr;
  {
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = std::find_if(cache.begin(), cache.end(), [&](const CachedListing& c) { return c.folder == folder; });
    if (it != cache.end() && it->settled && it->stamp == stamp) {
      cache.splice(cache.begin(), cache, it);
      return it->names;
    }
  }
  // Taken after the stamp, so the listing is never older than the stamp it is kept under.
  const int64_t listedAt = WallClockNanoseconds();
  auto names = std::make_shared<const std::vector<std::string>>(SortedNames(folder));
  ++listingsMade;

  std::lock_guard<std::mutex> lock(cacheMutex);
  cache.remove_if([&](const CachedListing& c) { return c.folder == folder; });
  cache.push_front(CachedListing{folder, stamp, ListingSettled(stamp, listedAt), names});
  if (cache.size() > kFoldersKept) cache.pop_back();
  return names;
}

uint64_t FolderListingsMade() { return listingsMade.load(); }

}  // namespace platform
