#pragma once
// The menu bar as data: the File and Edit menus with their items, texts and shortcuts. The Qt
// menu bar is built from it (menubar1_qt.h); the window's menu-item accessors read it.
#include <span>
#include <string>

struct MenuItemSpec {
  const char* menu;      // "" for a menu of the bar, else the name of its menu
  const char* name;
  const char* cls;       // "MenuItem" or "QuitMenuItem"
  const char* text;      // "&" marks the access letter; "-" is a separator
  const char* shortcut;  // "" for none; nullptr where the item keeps the toolkit's default
};

namespace MenuBar1 {
// Every item in the order the bar is built: the File menu and Quit, then the Edit menu and its
// eight items.
std::span<const MenuItemSpec> Items();
// The item of that name anywhere in the tree; throws platform::NilObjectException when none.
const MenuItemSpec& Lookup(const std::string& name);
}  // namespace MenuBar1
