#pragma once
// The pieces of a drop that need no window: the extension filter, the walk through the dropped
// files and folders, and the name order of the new clips.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/core/folderitem.h"

// The accepted extensions, the field's text split at every "," and kept untrimmed: an entry
// written " mp4" does not admit mp4. No entry, or an empty first entry, turns the filter off.
class DropExtensionList {
public:
  explicit DropExtensionList(const std::string& text);
  bool FilterOn() const { return !entries_.empty(); }
  bool Admits(const std::string& extension) const;  // letter case ignored

private:
  std::vector<std::string> entries_;
};

// Every file of the drop that the filter accepts, folders walked breadth-first to any depth, in
// walk order. Entries without a file are skipped. Each real folder (by its canonical path) is
// walked at most once, and a link to a folder above the dropped folders is not followed, so the
// walk ends and stays inside the drop; links to files, and to folders elsewhere, are followed.
std::vector<platform::FolderItemPtr> WalkDrop(platform::DragItem& obj, const DropExtensionList& extensions);

// Indexes of `names` in ascending order, letter case ignored; equal names keep their order.
std::vector<std::size_t> SortedByName(const std::vector<std::string>& names);
