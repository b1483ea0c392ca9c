#include "commands/auth_commands.hpp"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <system_error>
#include <thread>

#include "core/log.hpp"

namespace velmoria {
namespace {

constexpr std::string_view TARGET = "velmoria_lib::commands";

std::string system_error_text() {
  return std::strerror(errno);
}

struct Listener {
  UniqueFd fd;
  std::uint16_t port = 0;
};

Result<Listener> open_listener() {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return failure("bind loopback: " + system_error_text());
  const int on = 1;
  if (setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
    return failure("bind loopback: " + system_error_text());
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd.get(), 128) != 0) {
    return failure("bind loopback: " + system_error_text());
  }
  sockaddr_in bound{};
  socklen_t length = sizeof(bound);
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return failure("get port: " + system_error_text());
  }
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return failure("nonblocking: " + system_error_text());
  }
  return Listener{std::move(fd), ntohs(bound.sin_port)};
}

}  // namespace

Result<std::uint16_t> start_auth_server(AuthServerState& server, const std::string& state,
                                        LoopbackLimits limits) {
  return server.running.with_lock([&](SharedLoopback& running) -> Result<std::uint16_t> {
    if (running) return failure("Auth server already running");
    Result<Listener> listener = open_listener();
    if (!listener) return failure("Failed to start auth server: " + listener.error());
    const std::uint16_t port = listener->port;
    auto shared = std::make_shared<Cell<LoopbackShared>>(LoopbackShared{state, {}, {}, false});
    try {
      std::thread(run_loopback_server, shared, std::move(listener->fd), limits).detach();
    } catch (const std::system_error& error) {
      // The listener went with the thread's arguments and is closed; nothing is kept.
      return failure(std::string("Failed to start auth server: spawn thread: ") + error.what());
    }
    log_info(TARGET, "[velmoria:auth] Loopback server started on port " + std::to_string(port));
    running = std::move(shared);
    return port;
  });
}

Result<std::optional<std::string>> poll_auth_server(AuthServerState& server) {
  return server.running.with_lock(
      [](SharedLoopback& running) -> Result<std::optional<std::string>> {
        if (!running) return failure("No auth server running");
        std::optional<std::string> token = running->with_lock(
            [](LoopbackShared& record) { return std::exchange(record.token, {}); });
        std::optional<std::string> error =
            running->with_lock([](const LoopbackShared& record) { return record.error; });
        if (error) return failure(*error);
        return token;
      });
}

void stop_auth_server(AuthServerState& server) {
  server.running.with_lock([](SharedLoopback& running) {
    SharedLoopback stopped = std::exchange(running, nullptr);
    if (!stopped) return;
    stopped->with_lock([](LoopbackShared& record) { record.done = true; });
    log_info(TARGET, "[velmoria:auth] Loopback server stopped");
  });
}

void set_desktop_auth(DesktopAuthState& auth, const std::string& token) {
  auth.token.set(token);
  log_info(TARGET, "[velmoria:auth] Desktop auth token stored");
}

void clear_desktop_auth(DesktopAuthState& auth) {
  auth.token.set(std::nullopt);
  log_info(TARGET, "[velmoria:auth] Desktop auth token cleared");
}

}  // namespace velmoria
