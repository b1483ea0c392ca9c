/*
 * Gives each storage test an open database in a temporary directory and short ways to reach it.
 * SetUp opens it through reopen; run, rows and the tests' own callbacks then reach the connection
 * through with_conn, which passes them to the state's with_lock.
 */
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/sqlite_statement.hpp"
#include "storage/storage_state.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {

// A freshly opened database in its own data directory.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }

  void reopen() {
    // The old state goes before the directory is opened again, so the two do not coexist.
    state_.reset();
    auto opened = open_storage(dir_.path());
    ASSERT_TRUE(opened) << opened.error();
    state_ = std::move(*opened);
  }

  template <typename F>
  decltype(auto) with_conn(F&& f) {
    return state_->conn.with_lock(std::forward<F>(f));
  }

  void run(const std::string& sql) {
    with_conn([&](SqliteConnection& conn) {
      auto done = execute_batch(conn, sql);
      // A fatal assertion leaves only the lambda: the failure is recorded, but the calling test
      // goes on.
      ASSERT_TRUE(done) << done.error();
    });
  }

  // Every row of a query, each column read as text (nulls as "NULL").
  std::vector<std::vector<std::string>> rows(const std::string& sql) {
    std::vector<std::vector<std::string>> result;
    with_conn([&](SqliteConnection& conn) {
      auto statement = SqliteStatement::prepare(conn, sql);
      ASSERT_TRUE(statement) << statement.error();
      const int columns = sqlite3_column_count(statement->get());
      while (statement->step().value()) {
        std::vector<std::string> row;
        for (int i = 0; i < columns; ++i) {
          // SQLite's text pointer lasts only until the next step, so it is copied into the row at
          // once.
          const unsigned char* text = sqlite3_column_text(statement->get(), i);
          row.push_back(text != nullptr ? reinterpret_cast<const char*>(text) : "NULL");
        }
        result.push_back(row);
      }
    });
    return result;
  }

  // Declared before state_, so that the database is destroyed before its directory.
  testing::TempDir dir_;
  std::unique_ptr<StorageState> state_;
};

}  // namespace velmoria
