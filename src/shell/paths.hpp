#pragma once

#include <filesystem>
#include <string_view>

namespace velmoria {

// XDG_DATA_HOME when it begins with "/", else $HOME/.local/share.
std::filesystem::path data_root();

// The data root joined with the identifier, and that joined with "logs".
std::filesystem::path app_data_dir(std::string_view identifier);
std::filesystem::path app_log_dir(std::string_view identifier);

}  // namespace velmoria
