#pragma once
// A folder's entry names in byte order, listed again only when the folder has changed: a walk
// that asks for the count before every child costs one status call per question, not a listing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using FolderNames = std::shared_ptr<const std::vector<std::string>>;

// The names of the folder's entries, sorted; none when the path is no folder that can be read.
// A file that appears or goes is seen at the next call, also one made within the same tick of
// the file system's clock as an earlier change.
FolderNames ListFolder(const std::filesystem::path& folder);

// A folder's identity and the stamps every change of its entries moves.
struct FolderStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  int64_t changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const FolderStamp&) const = default;
};

// The folder's stamp; false when the path is no folder.
bool ReadFolderStamp(const std::filesystem::path& folder, FolderStamp& stamp);

// Whether a listing begun at `listedAtNanoseconds` (wall clock, since the epoch) is sure to see
// a later change as a new stamp: the stamps may lag the wall clock by one clock tick, and file
// systems that keep whole seconds (or FAT's two) give every change of that span one stamp.
bool ListingSettled(const FolderStamp& stamp, int64_t listedAtNanoseconds);

// Listings made since the program started (for tests of the cache).
uint64_t FolderListingsMade();

}  // namespace platform
