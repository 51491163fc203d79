/*
 * Wraps a normalised filesystem path as a folder item whose calls report failure with false, zero
 * or none instead of raising, as each std::filesystem call is given an error code. Children are
 * counted and fetched through ListFolder's cached sorted listing, so a walk that calls Count and
 * then Item for every index lists an unchanged folder only once. SetName moves the item on disk
 * and then repoints the path.
 */
#include "platform/core/folderitem.h"

#include <algorithm>
#include <csignal>
#include <system_error>

#include "platform/core/folder_listing.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Absolute and without a trailing separator, so that Name and Parent see the last component.
fs::path Normalised(fs::path path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (!error) path = absolute;
  path = path.lexically_normal();
  // lexically_normal keeps a trailing separator as an empty filename, so "/x/y/" becomes "/x/y"
  // here; the root "/" has no relative path and stays as it is.
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// Accepts a single path component only, so Child and SetName stay within the parent folder.
bool ValidChildName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

FolderItem::FolderItem(fs::path path) : path_(Normalised(std::move(path))) {}

FolderItemPtr FolderItem::FromPath(const fs::path& path) {
  if (path.empty()) return nullptr;
  return std::make_shared<FolderItem>(path);
}

std::string FolderItem::Name() const { return path_.filename().string(); }

bool FolderItem::SetName(const std::string& newName) {
  if (!ValidChildName(newName)) return false;
  fs::path target = path_.parent_path() / newName;
  // Renaming to the current name moves nothing and succeeds only when the item is there.
  if (target == path_) return Exists();
  std::error_code error;
  // A rename never replaces another item of that name.
  if (fs::exists(fs::symlink_status(target, error))) return false;
  fs::rename(path_, target, error);
  if (error) return false;
  path_ = target;
  return true;
}

FolderItemPtr FolderItem::Parent() const {
  if (!path_.has_relative_path()) return nullptr;
  return std::make_shared<FolderItem>(path_.parent_path());
}

FolderItemPtr FolderItem::Child(const std::string& name) const {
  if (!ValidChildName(name)) return nullptr;
  return std::make_shared<FolderItem>(path_ / name);
}

bool FolderItem::Directory() const {
  std::error_code error;
  return fs::is_directory(path_, error);
}

bool FolderItem::Exists() const {
  std::error_code error;
  return fs::exists(path_, error);
}

int64_t FolderItem::Length() const {
  std::error_code error;
  if (!fs::is_regular_file(path_, error)) return 0;
  auto size = fs::file_size(path_, error);
  return error ? 0 : int64_t(size);
}

int FolderItem::Count() const {
  FolderNames names = ListFolder(path_);
  return names ? int(names->size()) : 0;
}

FolderItemPtr FolderItem::Item(int index) const {
  // Indices run from 1 to Count in byte order: for entries "b" and "a", index 1 gives "a".
  if (index < 1) return nullptr;
  FolderNames names = ListFolder(path_);
  if (!names || size_t(index) > names->size()) return nullptr;
  return std::make_shared<FolderItem>(path_ / (*names)[size_t(index) - 1]);
}

std::string FolderItem::AbsolutePath() const { return path_.string(); }

bool FolderItem::Delete() {
  std::error_code error;
  // A missing item answers false, and so does a folder that still has entries, since remove takes
  // only files and empty folders.
  return fs::remove(path_, error) && !error;
}

std::shared_ptr<TextOutputStream> FolderItem::CreateTextFile() {
  if (Directory()) return nullptr;
  auto stream = std::make_shared<TextOutputStream>(path_);
  return stream->IsOpen() ? stream : nullptr;
}

std::shared_ptr<TextInputStream> FolderItem::OpenAsTextFile() {
  if (Directory()) return nullptr;
  auto stream = std::make_shared<TextInputStream>(path_);
  return stream->IsOpen() ? stream : nullptr;
}

// With SIGXFSZ ignored, a write past the process's file-size limit fails with an error instead of
// ending the process.
void KeepRunningPastFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace platform
