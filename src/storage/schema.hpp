#pragma once

#include <string_view>

namespace velmoria {

// Applied at every start; every statement is of the if-not-exists kind.
inline constexpr std::string_view SCHEMA_SQL = R"sql(
            CREATE TABLE IF NOT EXISTS user_prefs (
                key TEXT PRIMARY KEY,
                value TEXT NOT NULL
            );

            CREATE TABLE IF NOT EXISTS context_mappings (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                pattern TEXT NOT NULL,
                pattern_type TEXT NOT NULL DEFAULT 'app',
                context_type TEXT NOT NULL,
                beat_type TEXT NOT NULL,
                beat_frequency REAL NOT NULL,
                enabled INTEGER NOT NULL DEFAULT 1,
                created_at INTEGER NOT NULL DEFAULT (unixepoch()),
                UNIQUE(pattern, pattern_type)
            );

            CREATE TABLE IF NOT EXISTS usage_logs (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                context_type TEXT NOT NULL,
                beat_type TEXT NOT NULL,
                app_name TEXT NOT NULL,
                duration_secs INTEGER NOT NULL,
                timestamp INTEGER NOT NULL DEFAULT (unixepoch())
            );

            CREATE INDEX IF NOT EXISTS idx_usage_timestamp ON usage_logs(timestamp);
            )sql";

}  // namespace velmoria
