// Any bytes as one connection's request to a running sign-in server: the reply is always one of
// the four the server knows, nothing at all only for a connection that sent nothing, and an
// accepted callback leaves a non-empty token. The server is started afresh after each accept.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "auth_server/http_reply.hpp"
#include "auth_server/loopback_listener.hpp"
#include "auth_server/loopback_server.hpp"
#include "auth_server/loopback_thread.hpp"
#include "core/unique_fd.hpp"

namespace {

constexpr std::string_view EXPECTED_STATE = "s1";

class Server {
 public:
  Server() { start(); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const { return port_; }

  // A new server once the last one has accepted its callback.
  void restart_if_done() {
    const bool done =
        shared_->with_lock([](const velmoria::LoopbackShared& record) { return record.done; });
    if (!done) return;
    const bool has_token = shared_->with_lock([](const velmoria::LoopbackShared& record) {
      return record.token.has_value() && !record.token->empty();
    });
    if (!has_token) std::abort();
    thread_.reset();
    start();
  }

 private:
  void start() {
    auto listener = velmoria::open_loopback_listener();
    if (!listener) std::abort();
    port_ = listener->port;
    shared_ = std::make_shared<velmoria::Cell<velmoria::LoopbackShared>>();
    shared_->with_lock([](velmoria::LoopbackShared& record) {
      record.expected_state = std::string(EXPECTED_STATE);
    });
    velmoria::LoopbackLimits limits;
    limits.lifetime = std::chrono::hours(24);
    // No pause between accepts: the next input's connection is made at once.
    limits.idle_sleep = std::chrono::milliseconds(0);
    auto started = velmoria::LoopbackThread::start(shared_, std::move(listener->fd), limits);
    if (!started) std::abort();
    thread_.emplace(std::move(*started));
  }

  velmoria::SharedLoopback shared_;
  // Woken and joined when dropped, before the record.
  std::optional<velmoria::LoopbackThread> thread_;
  std::uint16_t port_ = 0;
};

struct Exchange {
  std::string reply;
  int receive_error = 0;
};

Exchange exchange(std::uint16_t port, std::string_view request) {
  velmoria::UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    // Interrupted by libFuzzer's timeout alarm, the connection completes on its own.
    pollfd writable{fd.get(), POLLOUT, 0};
    if (errno != EINTR || poll(&writable, 1, 5000) != 1) std::abort();
  }
  while (!request.empty()) {
    const ssize_t sent = send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;  // libFuzzer's timeout alarm
    if (sent <= 0) break;                      // the server read its one piece and closed
    request.remove_prefix(static_cast<std::size_t>(sent));
  }
  shutdown(fd.get(), SHUT_WR);
  Exchange result;
  char buffer[1024];
  ssize_t got;
  while ((got = recv(fd.get(), buffer, sizeof(buffer), 0)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    result.reply.append(buffer, static_cast<std::size_t>(got));
  }
  if (got < 0) result.receive_error = errno;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The server logs every connection to standard output; libFuzzer reports on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  static const std::string replies[] = {
      std::string(velmoria::PREFLIGHT_REPLY),
      velmoria::write_http_response(200, R"({"status":"ok"})"),
      velmoria::write_http_response(400, R"({"error":"state_mismatch"})"),
      velmoria::write_http_response(400, R"({"error":"missing_token"})"),
  };
  const Exchange got =
      exchange(server.port(), std::string_view(reinterpret_cast<const char*>(data), size));
  const bool known =
      size == 0 ? got.reply.empty()
                : std::find(std::begin(replies), std::end(replies), got.reply) != std::end(replies);
  if (!known) {
    std::fprintf(stderr, "unexpected reply of %zu bytes (receive error %d): %s\n", got.reply.size(),
                 got.receive_error, got.reply.c_str());
    std::abort();
  }
  server.restart_if_done();
  return 0;
}
