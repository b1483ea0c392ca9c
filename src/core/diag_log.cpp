/*
 * Writes diagnostic lines to standard error and to a file whose path is published once through an
 * atomic pointer. init_diag_log empties the file and then publishes the path; until then diag_log
 * reaches standard error alone. After that each call opens the file for itself, appends and lets
 * go of it, so threads share no descriptor.
 */
#include "core/diag_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "core/app_identity.hpp"
#include "core/clock.hpp"
#include "core/fd_io.hpp"
#include "core/utc_time.hpp"

namespace velmoria {
namespace {

constexpr std::string_view DIAG_TAG = "[velmoria:audio] ";

// Set once by init_diag_log and never changed or freed, so readers need no lock.
std::atomic<const std::filesystem::path*> DIAG_LOG_PATH{nullptr};

void set_diag_log_path_once(const std::filesystem::path& path) {
  auto fresh = std::make_unique<const std::filesystem::path>(path);
  const std::filesystem::path* expected = nullptr;
  // On a second call the pointer is no longer null, so the exchange fails, the unique_ptr frees
  // the new copy and the first path stays.
  if (!DIAG_LOG_PATH.compare_exchange_strong(expected, fresh.get())) return;
  static_cast<void>(fresh.release());  // stored, and so never freed
}

}  // namespace

std::string diag_time_text(std::int64_t unix_seconds, std::uint32_t nanoseconds) {
  const UtcTime time = utc_time(unix_seconds);
  std::string text;
  append_utc_date(text, time);
  text += 'T';
  append_utc_clock(text, time);
  if (nanoseconds != 0) {
    text += '.';
    // The widest unit that divides evenly sets the digits: 500000000 gives .500, 250000 gives
    // .000250 and 1 gives .000000001.
    if (nanoseconds % 1000000 == 0) {
      append_zero_padded(text, nanoseconds / 1000000, 3);
    } else if (nanoseconds % 1000 == 0) {
      append_zero_padded(text, nanoseconds / 1000, 6);
    } else {
      append_zero_padded(text, nanoseconds, 9);
    }
  }
  text += 'Z';
  return text;
}

void init_diag_log(const std::filesystem::path& data_directory) {
  const std::filesystem::path path = data_directory / "velmoria-diag.log";
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.valid()) {
    const UnixInstant now = unix_now();
    const std::string header = "=== Velmoria v" + std::string(APP_VERSION) + " started at " +
                               diag_time_text(now.seconds, now.nanoseconds) + " ===\n";
    (void)write_all(file.get(), header);
  }
  // Published even when the open above failed, so later diag_log calls still try to create the
  // file.
  set_diag_log_path_once(path);
}

void diag_log(std::string_view message) {
  // Joined into one buffer so that standard error gets the whole line in a single fwrite.
  const std::string line = std::string(DIAG_TAG) + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  const std::filesystem::path* path = DIAG_LOG_PATH.load();
  if (path == nullptr) return;
  UniqueFd file = open_for_append(*path);
  if (!file.valid()) return;
  // No lock: the tag, message and line feed are separate writes, so lines written at the same
  // moment by two threads may interleave.
  if (!write_all(file.get(), DIAG_TAG)) return;
  if (!write_all(file.get(), message)) return;
  (void)write_all(file.get(), "\n");
}

}  // namespace velmoria
