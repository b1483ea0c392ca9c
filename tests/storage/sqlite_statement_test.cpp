/*
 * Checks the statement layer against a real SQLite database that the fixture opens for each test,
 * with all statement work done inside with_conn. The tests go from the one-shot execute, through a
 * prepared statement that is bound, stepped and read column by column, to execute_batch. Failures
 * are compared as whole strings, so a change of wording fails a test just as a change of behaviour
 * does.
 */
#include "storage/sqlite_statement.hpp"

#include <gtest/gtest.h>

#include "storage_fixture.hpp"

namespace velmoria {
namespace {

using Statements = StorageTest;

TEST_F(Statements, ExecuteChecksParametersAndRows) {
  with_conn([](SqliteConnection& conn) {
    EXPECT_EQ(execute(conn, "INSERT INTO user_prefs (key, value) VALUES (?1, ?2)", {"k"}).error(),
              "Wrong number of parameters passed to query. Got 1, needed 2");
    EXPECT_EQ(execute(conn, "SELECT 1", {}).error(),
              "Execute returned results - did you mean to call query?");
    EXPECT_EQ(execute(conn, "SELEC 1", {}).error(), "near \"SELEC\": syntax error");
    // The bound nullptr counts as a parameter, so the count check passes and the table's own
    // constraint rejects the row.
    EXPECT_EQ(execute(conn, "INSERT INTO user_prefs (key, value) VALUES (?1, ?2)", {"k", nullptr})
                  .error(),
              "NOT NULL constraint failed: user_prefs.value");
  });
}

TEST_F(Statements, ColumnReadersCheckTheStorageClass) {
  with_conn([](SqliteConnection& conn) {
    auto statement = SqliteStatement::prepare(
        conn, "SELECT ?1 AS t, ?2 AS i, ?3 AS r, NULL AS n, ?4 AS big, 10.1 AS tenth");
    ASSERT_TRUE(statement);
    // 1 << 32 is 4294967296, which needs more than 32 bits: the 64-bit reader returns it whole,
    // while column_bool refuses it as out of range.
    ASSERT_TRUE(statement->bind_all({"text", std::int64_t{7}, 2.5, std::int64_t{1} << 32}));
    ASSERT_TRUE(statement->step().value());
    EXPECT_EQ(statement->column_text(0).value(), "text");
    EXPECT_EQ(statement->column_int64(1).value(), 7);
    // An Integer column may be read as a double, but not the reverse: the Real 2.5 is refused by
    // column_int64 below.
    EXPECT_EQ(statement->column_double(1).value(), 7.0);
    EXPECT_EQ(statement->column_double(2).value(), 2.5);
    EXPECT_TRUE(statement->column_bool(1).value());
    EXPECT_EQ(statement->column_text(1).error(),
              "Invalid column type Integer at index: 1, name: i");
    EXPECT_EQ(statement->column_int64(2).error(), "Invalid column type Real at index: 2, name: r");
    EXPECT_EQ(statement->column_double(0).error(), "Invalid column type Text at index: 0, name: t");
    EXPECT_EQ(statement->column_text(3).error(), "Invalid column type Null at index: 3, name: n");
    EXPECT_EQ(statement->column_int64(4).value(), std::int64_t{1} << 32);
    EXPECT_EQ(statement->column_bool(4).error(), "Integer 4294967296 out of range at index 4");
    // SQLite holds 10.1 as a double, and narrowing it must give exactly the float literal.
    EXPECT_EQ(statement->column_float32(5).value(), 10.1f);
    EXPECT_EQ(statement->column_float32(1).value(), 7.0f);
    EXPECT_EQ(statement->column_float32(0).error(),
              "Invalid column type Text at index: 0, name: t");
    // A SELECT without FROM yields one row, so the second step reports the end, as a false value
    // and not as an error.
    EXPECT_FALSE(statement->step().value());
  });
}

TEST_F(Statements, BatchStopsAtTheFirstFailure) {
  with_conn([](SqliteConnection& conn) {
    EXPECT_EQ(execute_batch(conn,
                            "INSERT INTO user_prefs VALUES ('a', '1');\n"
                            "INSERT INTO nowhere VALUES (1);\n"
                            "INSERT INTO user_prefs VALUES ('b', '2');")
                  .error(),
              "no such table: nowhere");
    EXPECT_TRUE(execute_batch(conn, "  \n  "));
  });
  // The row written before the failure stays, so the batch is not undone as a whole, and the
  // insert of 'b' was not reached.
  EXPECT_EQ(rows("SELECT key FROM user_prefs"), (std::vector<std::vector<std::string>>{{"a"}}));
}

}  // namespace
}  // namespace velmoria
