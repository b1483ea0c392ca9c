#include "app/quiet_fold.hpp"

#include <glib.h>

#include <memory>
#include <set>
#include <string>

#include "core/cell.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/storage_state.hpp"
#include "storage/write_ahead_log.hpp"

namespace velmoria {
namespace {

// The timer that waits for the writes to go quiet, and the causes already warned about. Owned
// by the connection's commit listener, so it goes, timer and all, when the connection closes.
class QuietFold {
 public:
  explicit QuietFold(StorageState& storage) : storage_(storage) {}
  ~QuietFold() { disarm(); }
  QuietFold(const QuietFold&) = delete;
  QuietFold& operator=(const QuietFold&) = delete;

  // Every commit starts the wait afresh, so a burst of writes is folded once, after its last.
  void rearm() {
    timer_.with_lock([this](guint& timer) {
      if (timer != 0) g_source_remove(timer);
      timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(QUIET_BEFORE_FOLD.count()),
                                 on_quiet, this, nullptr);
    });
  }

 private:
  void disarm() {
    timer_.with_lock([](guint& timer) {
      if (timer != 0) g_source_remove(timer);
      timer = 0;
    });
  }

  static gboolean on_quiet(gpointer data) {
    auto* fold = static_cast<QuietFold*>(data);
    fold->timer_.set(0);
    auto folded = fold->storage_.conn.with_lock([](SqliteConnection& conn) {
      return fold_write_ahead_log(conn, FoldMode::WithoutWaiting);
    });
    if (!folded) fold->warn_once(folded.error());
    return G_SOURCE_REMOVE;
  }

  void warn_once(const std::string& cause) {
    const bool first = warned_.with_lock(
        [&](std::set<std::string>& warned) { return warned.insert(cause).second; });
    if (!first) return;
    log_warn(APP_LOG_TARGET,
             "[velmoria:storage] Write-ahead log not folded into the database file, trying again "
             "after the next change: " +
                 cause);
  }

  StorageState& storage_;
  Cell<guint> timer_{0};
  Cell<std::set<std::string>> warned_;
};

}  // namespace

void fold_when_quiet(StorageState& storage) {
  auto fold = std::make_shared<QuietFold>(storage);
  storage.conn.with_lock(
      [&](SqliteConnection& conn) { conn.on_log_commit([fold] { fold->rearm(); }); });
}

}  // namespace velmoria
