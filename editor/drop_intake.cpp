// Drop intake: every file inside a drop, folders walked breadth-first to any depth, filtered by
// the extension list, sorted by name and appended to the clip list.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/window1.h"
#include "editor/drop_walk.h"
#include "engine/module1.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

namespace {

namespace fs = std::filesystem;

fs::path CanonicalOf(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? path : canonical;
}

// The walk of one drop: each real folder is walked once, and a link never leads out of the
// dropped folders to one of their ancestors (whose walk would take in the whole tree above).
class FolderWalk {
public:
  explicit FolderWalk(const std::vector<platform::FolderItemPtr>& dropped) {
    for (const platform::FolderItemPtr& item : dropped)
      if (item && item->Directory()) {
        AddAncestors(CanonicalOf(item->Path()));
        AddAncestors(item->Path());  // as dropped, when it was dropped through a link
      }
  }

  // Whether the folder is to be walked now; the first time says yes, every later time no.
  bool Enter(const platform::FolderItem& folder, bool dropped) {
    const fs::path canonical = CanonicalOf(folder.Path());
    std::error_code error;
    if (!dropped && fs::is_symlink(folder.Path(), error) && ancestors_.count(canonical) != 0) return false;
    return walked_.insert(canonical).second;
  }

private:
  void AddAncestors(const fs::path& folder) {
    for (fs::path above = folder.parent_path(); ; above = above.parent_path()) {
      ancestors_.insert(CanonicalOf(above));
      if (above == above.parent_path()) break;
    }
  }

  std::set<fs::path> ancestors_;
  std::set<fs::path> walked_;
};

struct WorkItem {
  platform::FolderItemPtr item;
  bool dropped = false;
};

bool Accepted(const platform::FolderItem& file, const DropExtensionList& extensions) {
  if (!extensions.FilterOn()) return true;
  const std::string name = file.Name();
  if (!name.empty() && name.front() == '.') return false;
  return extensions.Admits(Module1::getfileextension(name));
}

}  // namespace

DropExtensionList::DropExtensionList(const std::string& text) : entries_(platform::Split(text, ",")) {
  if (entries_.empty() || entries_.front().empty()) entries_.clear();
}

bool DropExtensionList::Admits(const std::string& extension) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const std::string& entry) { return platform::EqualsIgnoreCase(entry, extension); });
}

std::vector<platform::FolderItemPtr> WalkDrop(platform::DragItem& obj, const DropExtensionList& extensions) {
  std::deque<WorkItem> work;
  do {
    work.push_back({obj.FolderItem(), true});
    platform::RuntimeBackgroundTask();
  } while (obj.NextItem());

  std::vector<platform::FolderItemPtr> dropped;
  for (const WorkItem& entry : work) dropped.push_back(entry.item);
  FolderWalk walk(dropped);
  std::vector<platform::FolderItemPtr> accepted;
  while (!work.empty()) {
    WorkItem current = std::move(work.front());
    work.pop_front();
    if (current.item && current.item->Directory()) {
      if (walk.Enter(*current.item, current.dropped)) {
        for (int i = 1; i <= current.item->Count(); ++i) {
          work.push_back({current.item->Item(i), false});
          platform::RuntimeBackgroundTask();
        }
      }
    } else if (current.item && Accepted(*current.item, extensions)) {
      accepted.push_back(current.item);
    }
    platform::RuntimeBackgroundTask();
  }
  return accepted;
}

std::vector<std::size_t> SortedByName(const std::vector<std::string>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Equal names (case aside) keep the order the walk found them in.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return platform::CompareIgnoreCase(names[a], names[b]) < 0;
  });
  return order;
}

void Window1::Event_DropObject(platform::DragItem& obj, int) {
  // A clip list changed under a running render would pull clips from under the renderer.
  if (platform::RenderRunning()) return;
  const DropExtensionList extensions(extensionsf().Text());

  std::vector<std::string> newNames;
  std::vector<folderitemandPtr> newClips;
  for (const platform::FolderItemPtr& file : WalkDrop(obj, extensions)) {
    newNames.push_back(file->Name());
    newClips.push_back(std::make_shared<folderitemand>(file));
  }

  const std::vector<std::size_t> order = SortedByName(newNames);
  if (fft.empty() && !order.empty()) DropMovForFps(newClips[order.front()]->f);
  for (std::size_t index : order) {
    fft.push_back(newClips[index]);
    platform::RuntimeBackgroundTask();
  }
  fileeditnavi(1000);
}

void Window1::DropMovForFps(platform::FolderItemPtr f) {
  if (!f) return;
  // The reader gives the time scale as 100 x the frame rate, which fpsfromtimescale expects.
  platform::MoviePtr movie = f->OpenAsMovieMBS();
  if (!movie) return;
  fpsfield().SetText(platform::Format(Module1::fpsfromtimescale(double(movie->TimeScaleMBS())), "#.##"));
  wwfield().SetText(platform::Str(movie->BaseMovieWidth()));
  HField().SetText(platform::Str(movie->BaseMovieHeight()));
}

void Window1::GroupBox1_Open(platform::GroupBox&) { GroupBox1().AcceptFileDrop("Files12"); }

void Window1::GroupBox1_DropObject(platform::GroupBox&, platform::DragItem& obj, int) {
  if (platform::RenderRunning()) return;
  DropMovForFps(obj.FolderItem());
}
