#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmoria::testing {

// Another program (SQLite's shell) that opens a database and runs `sql` (by default taking the
// write lock), then holds what it took until told to let go, or until it is destroyed.
class LockingProcess {
 public:
  explicit LockingProcess(const std::filesystem::path& database,
                          const std::string& sql = "BEGIN EXCLUSIVE");
  ~LockingProcess();
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

  bool locked() const { return locked_; }
  void let_go();

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool locked_ = false;
};

// For a LockingProcess that reads instead: it keeps the state it began with until it lets go,
// and with it every page written after it in the write-ahead log.
inline constexpr const char* HOLD_A_READ = "BEGIN; SELECT COUNT(*) FROM sqlite_master";

using Rows = std::vector<std::vector<std::string>>;

// What a copy of the database file alone shows, as a user's backup of it would: the file is
// copied without its write-ahead log into a fresh directory and queried there (each column as
// text, nulls as "NULL"; an error as one row holding the error text).
Rows query_file_alone(const std::filesystem::path& database, const std::string& sql);

// The database's write-ahead log file: its size, or -1 when there is none.
std::intmax_t log_file_size(const std::filesystem::path& database);

}  // namespace velmoria::testing
