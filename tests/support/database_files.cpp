#include "support/database_files.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include "support/temp_dir.hpp"

namespace velmoria::testing {

namespace fs = std::filesystem;

namespace {

bool send_all(int socket, std::string_view text) {
  while (!text.empty()) {
    const ssize_t sent = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Closing any descriptor of a file drops every record lock this process holds on it, those of
// its SQLite connections included, so the database is copied by a process of its own.
bool copy_from_another_process(const fs::path& from, const fs::path& to) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::error_code failed;
    fs::copy_file(from, to, failed);
    ::_exit(failed ? 1 : 0);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

// SQLite's own shell in a process of its own: a child forked from this one must not use SQLite,
// as it would share this process's record of its locks.
LockingProcess::LockingProcess(const fs::path& database, const std::string& sql) {
  int input[2];
  int output[2];
  // A socket rather than a pipe for its input, so that writing after it has ended fails instead
  // of raising SIGPIPE.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::execlp("sqlite3", "sqlite3", "-bail", database.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  release_fd_ = input[1];
  // With -bail a failing statement ends the shell before it prints the mark.
  const std::string script = sql + ";\nSELECT 'locked';\n";
  std::string printed;
  if (pid_ > 0 && send_all(release_fd_, script)) {
    char buffer[256];
    for (ssize_t got;
         !printed.ends_with("locked\n") && (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
      printed.append(buffer, static_cast<std::size_t>(got));
    }
  }
  locked_ = printed.ends_with("locked\n");
  ::close(output[0]);
}

LockingProcess::~LockingProcess() {
  let_go();
}

void LockingProcess::let_go() {
  if (pid_ <= 0) return;
  if (!send_all(release_fd_, "COMMIT;\n.quit\n")) ::kill(pid_, SIGKILL);
  ::close(release_fd_);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

Rows query_file_alone(const fs::path& database, const std::string& sql) {
  const TempDir copy_dir;
  const fs::path copy = copy_dir.path() / database.filename();
  if (!copy_from_another_process(database, copy)) return {{"the database could not be copied"}};
  Rows rows;
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    rows.push_back({sqlite3_errmsg(db)});
  }
  while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

std::intmax_t log_file_size(const fs::path& database) {
  std::error_code missing;
  const auto size = fs::file_size(fs::path(database.string() + "-wal"), missing);
  return missing ? -1 : static_cast<std::intmax_t>(size);
}

}  // namespace velmoria::testing
