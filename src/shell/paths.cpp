/*
 * Builds the application's data and log paths by joining names onto the data root, each function
 * extending the one before.
 */
#include "shell/paths.hpp"

#include <string>

#include "core/user_dirs.hpp"

namespace velmoria {

std::filesystem::path data_root() {
  return xdg_base_dir("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path app_data_dir(std::string_view identifier) {
  return data_root() / std::string(identifier);
}

std::filesystem::path app_log_dir(std::string_view identifier) {
  return app_data_dir(identifier) / "logs";
}

}  // namespace velmoria
