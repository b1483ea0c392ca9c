#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmoria {

// Empties velmoria-diag.log in the data directory, writes its header line and remembers its
// path for diag_log. Never fails.
void init_diag_log(const std::filesystem::path& data_directory);

// "[velmoria:audio] " and the message to standard error and, once the path is set, to the
// diagnostic log file. Any thread; never fails.
void diag_log(std::string_view message);

// The header's time text: ISO form in UTC with "Z", the fraction as short as the nanoseconds
// allow (none, 3, 6 or 9 digits).
std::string diag_time_text(std::int64_t unix_seconds, std::uint32_t nanoseconds);

}  // namespace velmoria
