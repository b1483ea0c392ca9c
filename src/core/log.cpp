/*
 * Formats log records and sends them to standard output and to an optional file of limited size.
 * log_record stamps and formats a record before taking log_mutex, then writes both outputs under
 * it, so records stay whole but may land slightly out of time order. start_log_file prepares its
 * file without the lock and takes it only to swap the file in, so a failed start leaves log_file
 * as it was.
 */
#include "core/log.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/clock.hpp"
#include "core/errno_text.hpp"
#include "core/fd_io.hpp"
#include "core/utc_time.hpp"

namespace velmoria {
namespace {

// The file output: kept at most LOG_FILE_MAX_BYTES by starting afresh when a line would pass it.
struct LogFile {
  std::filesystem::path path;
  UniqueFd fd;
  // Counted here to spare a system call per record; it starts from fstat, so content from earlier
  // runs counts too.
  std::uint64_t size = 0;
};

std::mutex log_mutex;
std::optional<LogFile> log_file;  // guarded by log_mutex

// Deletes the file and starts an empty one in its place.
void start_afresh(LogFile& file) {
  file.fd.reset();
  ::unlink(file.path.c_str());
  file.fd = open_for_append(file.path);
  file.size = 0;
}

void write_to_file(LogFile& file, std::string_view line) {
  // With 39950 bytes held, a 50-byte line still fits and a 51-byte line starts afresh. An empty
  // file takes even a line above the limit, since a restart would gain no room.
  if (file.size > 0 && file.size + line.size() > LOG_FILE_MAX_BYTES) start_afresh(file);
  // Invalid when the reopen failed; the record has then gone to standard output alone.
  if (!file.fd.valid()) return;
  if (write_all(file.fd.get(), line)) file.size += line.size();
}

tl::unexpected<std::string> open_failure(const std::filesystem::path& path, int error_number) {
  return failure("Failed to open log file " + path.string() + ": " + errno_text(error_number));
}

}  // namespace

std::string_view log_level_word(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Warn:
      return "WARN";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Trace:
      return "TRACE";
  }
  return "TRACE";
}

std::string format_log_line(std::int64_t unix_seconds, LogLevel level, std::string_view target,
                            std::string_view message) {
  const UtcTime time = utc_time(unix_seconds);
  std::string line;
  line.reserve(32 + target.size() + message.size());
  line += '[';
  append_utc_date(line, time);
  line += "][";
  append_utc_clock(line, time);
  line += "][";
  line += target;
  line += "][";
  line += log_level_word(level);
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

void log_record(LogLevel level, std::string_view target, std::string_view message) {
  const std::string line = format_log_line(unix_seconds_now(), level, target, message);
  std::lock_guard<std::mutex> lock(log_mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Flushed for each record, so lines show at once even when standard output is a buffered pipe or
  // file.
  std::fflush(stdout);
  if (log_file) write_to_file(*log_file, line);
}

Result<void> start_log_file(const std::filesystem::path& directory, std::string_view file_name) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    return failure("Failed to create log directory " + directory.string() + ": " +
                   errno_text(error.value()));
  }
  LogFile file;
  file.path = directory / file_name;
  file.fd = open_for_append(file.path);
  if (!file.fd.valid()) return open_failure(file.path, errno);
  struct stat status {};
  // If fstat fails, size stays 0 and the existing content is not counted.
  if (::fstat(file.fd.get(), &status) == 0) file.size = static_cast<std::uint64_t>(status.st_size);
  if (file.size >= LOG_FILE_MAX_BYTES) {
    start_afresh(file);
    if (!file.fd.valid()) return open_failure(file.path, errno);
  }
  std::lock_guard<std::mutex> lock(log_mutex);
  log_file = std::move(file);
  return {};
}

}  // namespace velmoria
