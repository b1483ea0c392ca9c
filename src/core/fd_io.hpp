#pragma once

#include <filesystem>
#include <string_view>

#include "core/unique_fd.hpp"

namespace velmoria {

// Opens for appending, creating the file with the permission bits 0666 (before the umask).
UniqueFd open_for_append(const std::filesystem::path& path);

// Writes every byte, retrying after interruptions and short writes; false on an error.
bool write_all(int fd, std::string_view bytes);

}  // namespace velmoria
