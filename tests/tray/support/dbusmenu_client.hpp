#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "status_notifier_watcher.hpp"

namespace velmoria::testing {

// One entry of an exported menu as com.canonical.dbusmenu lists it.
struct MenuNode {
  int id = 0;
  std::string label;
  std::string type;  // "separator" for separators, empty for items
  std::vector<MenuNode> children;
};

// Reads and drives the menu a status-notifier item exports, as a tray host would. Throws
// std::runtime_error on a failed call.
class DbusMenuClient {
 public:
  DbusMenuClient(const std::string& bus_address, const NotifierItem& item);
  ~DbusMenuClient();
  DbusMenuClient(const DbusMenuClient&) = delete;
  DbusMenuClient& operator=(const DbusMenuClient&) = delete;

  MenuNode layout();
  void click(int id);

 private:
  GVariant* call(const std::string& path, const char* interface, const char* method,
                 GVariant* parameters, const char* reply_type);

  GDBusConnection* connection_ = nullptr;
  std::string bus_name_;
  std::string menu_path_;
};

// Items and separators in menu order, submenu entries after their submenu, ids by label.
std::vector<const MenuNode*> flatten(const MenuNode& root);
int id_of(const MenuNode& root, const std::string& label);

}  // namespace velmoria::testing
