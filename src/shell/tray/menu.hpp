#pragma once

#include <string>
#include <vector>

namespace velmoria {

// One entry of a tray menu: an item (reported by its id when chosen), a separator, or a submenu
// of further entries. Entries are enabled and carry no accelerator.
struct MenuEntry {
  enum class Kind { Item, Separator, Submenu };
  Kind kind = Kind::Item;
  std::string id;
  std::string text;
  std::vector<MenuEntry> entries;
};

inline MenuEntry menu_item(std::string id, std::string text) {
  return {MenuEntry::Kind::Item, std::move(id), std::move(text), {}};
}
inline MenuEntry menu_separator() {
  return {MenuEntry::Kind::Separator, {}, {}, {}};
}
inline MenuEntry submenu(std::string text, std::vector<MenuEntry> entries) {
  return {MenuEntry::Kind::Submenu, {}, std::move(text), std::move(entries)};
}

struct Menu {
  std::vector<MenuEntry> entries;
};

}  // namespace velmoria
