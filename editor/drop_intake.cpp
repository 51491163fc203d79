// Drop intake: every file inside a drop, folders walked breadth-first to any depth, filtered by
// the extension list, sorted by name and appended to the clip list.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <system_error>
#include <vector>

#include "app/window1.h"
#include "editor/drop_walk.h"
#include "engine/module1.h"
#include "platform/events.h"
#include "platform/numbers.h"

namespace {

// One entry of the walk with the chain of folders it was found in, so that a folder reached
// again through a link to one of its own ancestors is not walked a second time down that chain.
struct FolderChain {
  std::filesystem::path canonical;
  std::shared_ptr<const FolderChain> parent;
};

struct WorkItem {
  platform::FolderItemPtr item;
  std::shared_ptr<const FolderChain> chain;  // the folders above the item; none for a dropped one
};

std::filesystem::path CanonicalOf(const platform::FolderItem& folder) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(folder.Path(), error);
  return error ? std::filesystem::absolute(folder.Path(), error) : canonical;
}

bool LeadsBackToAncestor(const FolderChain* chain, const std::filesystem::path& canonical) {
  for (; chain != nullptr; chain = chain->parent.get())
    if (chain->canonical == canonical) return true;
  return false;
}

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
    work.push_back({obj.FolderItem(), nullptr});
    platform::RuntimeBackgroundTask();
  } while (obj.NextItem());

  std::vector<platform::FolderItemPtr> accepted;
  while (!work.empty()) {
    WorkItem current = std::move(work.front());
    work.pop_front();
    if (current.item && current.item->Directory()) {
      std::filesystem::path canonical = CanonicalOf(*current.item);
      if (!LeadsBackToAncestor(current.chain.get(), canonical)) {
        auto chain = std::make_shared<const FolderChain>(FolderChain{std::move(canonical), current.chain});
        for (int i = 1; i <= current.item->Count(); ++i) {
          work.push_back({current.item->Item(i), chain});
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
