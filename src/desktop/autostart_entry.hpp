#pragma once

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace velmoria {

// Where the desktop looks for programs to start at log-in: XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config, then autostart/ and the application identifier.
std::filesystem::path autostart_entry_path();

// The entry that starts `executable`, quoted as desktop entries require.
std::string autostart_entry_text(const std::filesystem::path& executable);

// Writes the entry for the running executable when `enabled`, else removes it (a missing entry
// is no failure). Errors: "Failed to write autostart entry: {}", "Failed to remove autostart
// entry: {}".
Result<void> apply_autostart(bool enabled);

}  // namespace velmoria
