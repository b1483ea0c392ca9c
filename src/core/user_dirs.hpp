#pragma once

#include <filesystem>

namespace velmoria {

// $HOME when it is set, else the home of the password database's entry, else "/".
std::filesystem::path home_dir();

// The base directory `variable` names when it begins with "/", else `below_home` in the home.
std::filesystem::path xdg_base_dir(const char* variable, const std::filesystem::path& below_home);

}  // namespace velmoria
