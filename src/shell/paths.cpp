#include "shell/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace velmoria {

namespace {

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) return entry->pw_dir;
  return "/";
}

}  // namespace

std::filesystem::path data_root() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  return home_dir() / ".local" / "share";
}

std::filesystem::path app_data_dir(std::string_view identifier) {
  return data_root() / std::string(identifier);
}

std::filesystem::path app_log_dir(std::string_view identifier) {
  return app_data_dir(identifier) / "logs";
}

}  // namespace velmoria
