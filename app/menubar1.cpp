/*
 * Keeps the menu bar as a fixed table of items, with each menu listed before the items it holds.
 * An item is found by its name with a linear scan.
 */
#include "app/menubar1.h"

#include <array>

#include "platform/core/errors.h"

namespace {

// "Cmd" of the stored shortcuts is Ctrl here.
const std::array<MenuItemSpec, 11> kItems{{
    {"", "FileMenu", "MenuItem", "&File", ""},
    {"FileMenu", "FileQuit", "QuitMenuItem", "&Quit", "Ctrl+Q"},
    {"", "EditMenu", "MenuItem", "&Edit", ""},
    {"EditMenu", "EditUndo", "MenuItem", "&Undo", "Ctrl+Z"},
    {"EditMenu", "UntitledMenu1", "MenuItem", "-", nullptr},
    {"EditMenu", "EditCut", "MenuItem", "Cu&t", "Ctrl+X"},
    {"EditMenu", "EditCopy", "MenuItem", "&Copy", "Ctrl+C"},
    {"EditMenu", "EditPaste", "MenuItem", "&Paste", "Ctrl+V"},
    {"EditMenu", "EditClear", "MenuItem", "&Delete", ""},
    {"EditMenu", "UntitledMenu0", "MenuItem", "-", nullptr},
    {"EditMenu", "EditSelectAll", "MenuItem", "Select &All", "Ctrl+A"},
}};

}  // namespace

namespace MenuBar1 {

// The span views static storage, so it stays valid for the whole run.
std::span<const MenuItemSpec> Items() { return kItems; }

const MenuItemSpec& Lookup(const std::string& name) {
  // The names in the table are distinct, so the first match is the only one.
  for (const MenuItemSpec& item : kItems)
    if (name == item.name) return item;
  throw platform::NilObjectException();
}

}  // namespace MenuBar1
