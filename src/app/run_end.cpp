#include "app/run_end.hpp"

#include <memory>
#include <optional>

#include "audio/audio_state.hpp"
#include "auth_server/auth_states.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {

void end_run(StateRegistry& states) {
  if (auto* audio = states.try_get<AudioState>()) {
    audio->engine.with_lock([](std::unique_ptr<BinauralEngine>& engine) { engine.reset(); });
  }
  if (auto* server = states.try_get<AuthServerState>()) {
    server->running.with_lock([](std::optional<RunningLoopback>& running) { running.reset(); });
  }
  if (auto* storage = states.try_get<StorageState>()) {
    if (auto closed = close_storage(*storage); !closed) {
      log_warn(APP_LOG_TARGET,
               "[velmoria:storage] Write-ahead log not folded into the database file at exit, it "
               "keeps the latest changes: " +
                   closed.error());
    }
  }
}

}  // namespace velmoria
