/*
 * Starts, polls and stops the one sign-in server an AuthServerState can hold, and keeps the
 * desktop token. Each server command works under the lock of `running`, so they exclude one
 * another; the server thread takes only the record's lock. The record links both sides: the thread
 * writes the token or error, and poll_auth_server takes it from there.
 */
#include "commands/auth_commands.hpp"

#include "auth_server/loopback_listener.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"

namespace velmoria {

Result<std::uint16_t> start_auth_server(AuthServerState& server, const std::string& state,
                                        LoopbackLimits limits) {
  return server.running.with_lock(
      [&](std::optional<RunningLoopback>& running) -> Result<std::uint16_t> {
        // `running` stays set after the server thread has ended by itself, so a new start needs
        // stop_auth_server first, even after a token or a timeout.
        if (running) return failure("Auth server already running");
        Result<LoopbackListener> listener = open_loopback_listener();
        if (!listener) return failure("Failed to start auth server: " + listener.error());
        const std::uint16_t port = listener->port;
        auto shared = std::make_shared<Cell<LoopbackShared>>(LoopbackShared{state, {}, {}, false});
        Result<LoopbackThread> thread =
            LoopbackThread::start(shared, std::move(listener->fd), limits);
        if (!thread) return failure("Failed to start auth server: " + thread.error());
        log_info(COMMANDS_LOG_TARGET,
                 "[velmoria:auth] Loopback server started on port " + std::to_string(port));
        // Filled only once both the listener and the thread exist; a failure above leaves it
        // empty, and a start can be tried again.
        running.emplace(RunningLoopback{std::move(shared), std::move(*thread)});
        return port;
      });
}

Result<std::optional<std::string>> poll_auth_server(AuthServerState& server) {
  return server.running.with_lock(
      [](std::optional<RunningLoopback>& running) -> Result<std::optional<std::string>> {
        if (!running) return failure("No auth server running");
        return running->shared->with_lock(
            [](LoopbackShared& record) -> Result<std::optional<std::string>> {
              // Taking the token empties the record, so the next poll gets nullopt. The error is
              // only copied, and later polls repeat it until the server is stopped.
              std::optional<std::string> token = std::exchange(record.token, {});
              if (record.error) return failure(*record.error);
              return token;
            });
      });
}

void stop_auth_server(AuthServerState& server) {
  server.running.with_lock([](std::optional<RunningLoopback>& running) {
    if (!running) return;
    // The record's lock is released before the join below, because the thread needs it to read
    // `done`; joining while holding it could deadlock.
    running->shared->with_lock([](LoopbackShared& record) { record.done = true; });
    log_info(COMMANDS_LOG_TARGET, "[velmoria:auth] Loopback server stopped");
    // Wakes the thread and waits for it: it is at most serving one reply.
    running.reset();
  });
}

void set_desktop_auth(DesktopAuthState& auth, const std::string& token) {
  auth.token.set(token);
  log_info(COMMANDS_LOG_TARGET, "[velmoria:auth] Desktop auth token stored");
}

void clear_desktop_auth(DesktopAuthState& auth) {
  auth.token.set(std::nullopt);
  log_info(COMMANDS_LOG_TARGET, "[velmoria:auth] Desktop auth token cleared");
}

}  // namespace velmoria
