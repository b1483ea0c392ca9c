#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmoria {

enum class LogLevel { Error, Warn, Info, Debug, Trace };

// Writes one record, "[date][time][target][LEVEL] message", to standard output and, once
// start_log_file has succeeded, to the log file. Safe from any thread.
void log_record(LogLevel level, std::string_view target, std::string_view message);

inline void log_error(std::string_view target, std::string_view message) {
  log_record(LogLevel::Error, target, message);
}
inline void log_warn(std::string_view target, std::string_view message) {
  log_record(LogLevel::Warn, target, message);
}
inline void log_info(std::string_view target, std::string_view message) {
  log_record(LogLevel::Info, target, message);
}
inline void log_debug(std::string_view target, std::string_view message) {
  log_record(LogLevel::Debug, target, message);
}
inline void log_trace(std::string_view target, std::string_view message) {
  log_record(LogLevel::Trace, target, message);
}

// Opens (creating its directory with parents) the one log file that every later record is
// appended to, with the 40000-byte rule.
Result<void> start_log_file(const std::filesystem::path& directory, std::string_view file_name);

inline constexpr std::uint64_t LOG_FILE_MAX_BYTES = 40000;

// "ERROR", "WARN", "INFO", "DEBUG" or "TRACE".
std::string_view log_level_word(LogLevel level);

// One record as both outputs receive it, line feed included, stamped with the given UTC second.
std::string format_log_line(std::int64_t unix_seconds, LogLevel level, std::string_view target,
                            std::string_view message);

}  // namespace velmoria
