/*
 * Finds the user's home and base directories from the environment, falling back step by step so
 * that a path always results.
 */
#include "core/user_dirs.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace velmoria {

std::filesystem::path home_dir() {
  // An empty HOME counts as unset; otherwise paths built on it would become relative.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr) return entry->pw_dir;
  return "/";
}

std::filesystem::path xdg_base_dir(const char* variable, const std::filesystem::path& below_home) {
  if (const char* dir = std::getenv(variable); dir != nullptr && dir[0] == '/') return dir;
  return home_dir() / below_home;
}

}  // namespace velmoria
