#pragma once

#include <filesystem>
#include <string_view>

namespace velmoria {

inline constexpr std::string_view APP_VERSION = "0.2.13";

// Empties velmoria-diag.log in the data directory, writes its header line and remembers its
// path for diag_log. Never fails.
void init_diag_log(const std::filesystem::path& data_directory);

// "[velmoria:audio] " and the message to standard error and, once the path is set, to the
// diagnostic log file. Any thread; never fails.
void diag_log(std::string_view message);

}  // namespace velmoria
