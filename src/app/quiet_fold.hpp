#pragma once

#include <chrono>

namespace velmoria {

struct StorageState;

// How long the writes must have stopped before the log is folded.
inline constexpr std::chrono::milliseconds QUIET_BEFORE_FOLD{1000};

// From now on, once the database has had no commit for QUIET_BEFORE_FOLD, its write-ahead log is
// folded into velmoria.db on the main loop, once per burst of writes, so that the file on its own
// holds what was saved. A fold that cannot complete leaves the log as it is and is tried again
// after the next commit; each cause is logged once as a warning. It ends with the connection.
void fold_when_quiet(StorageState& storage);

}  // namespace velmoria
