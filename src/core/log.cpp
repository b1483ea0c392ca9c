#include "core/log.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace velmoria {

// Minimal standard-output form; the file sink and the exact line format come with the
// log facility's own work.
void log_record(LogLevel level, std::string_view target, std::string_view message) {
  static std::mutex mutex;
  static constexpr const char* words[] = {"ERROR", "WARN", "INFO", "DEBUG", "TRACE"};
  std::string line = "[" + std::string(target) + "][" + words[static_cast<int>(level)] + "] " +
                     std::string(message) + "\n";
  std::lock_guard<std::mutex> lock(mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

Result<void> start_log_file(const std::filesystem::path&, std::string_view) {
  return failure("log file not built yet");
}

}  // namespace velmoria
