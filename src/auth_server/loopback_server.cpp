/*
 * Answers HTTP connections on a loopback listener, one at a time on a single thread, until one
 * brings the expected state together with a token. run_loopback_server accepts, serve_connection
 * reads the request once and sorts it, and handle_callback checks it and fills the shared record.
 * `done` in that record ends the loop, whether a callback or stop_auth_server set it. The wake
 * descriptor is polled but never read here, so once written it stays readable and cuts short any
 * later pause or read.
 */
#include "auth_server/loopback_server.hpp"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>

#include "auth_server/http_reply.hpp"
#include "auth_server/query_param.hpp"
#include "core/debug_text.hpp"
#include "core/errno_text.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "core/utf8.hpp"

namespace velmoria {
namespace {

constexpr std::string_view CALLBACK_PREFIX = "GET /callback";
constexpr std::size_t BUFFER_SIZE = 8192;

// Waits the whole duration, resuming after interruptions; true as soon as the wake is readable.
bool woken_within(int wake_fd, std::chrono::milliseconds duration) {
  using std::chrono::steady_clock;
  const auto until = steady_clock::now() + duration;
  pollfd wake{wake_fd, POLLIN, 0};
  while (true) {
    // Rounded up, since a remainder cut to 0 would make poll return at once and the loop spin: 0.4
    // ms left waits 1 ms. The max keeps a passed deadline from giving a negative timeout, which
    // poll takes as no limit.
    const auto left =
        std::max(std::chrono::ceil<std::chrono::milliseconds>(until - steady_clock::now()),
                 std::chrono::milliseconds(0));
    const int polled = poll(&wake, 1, static_cast<int>(left.count()));
    if (polled > 0) return true;
    if (polled == 0 && steady_clock::now() >= until) return false;
    if (polled < 0 && errno != EINTR) {
      // poll itself failed, so the remaining time is slept through; returning early would make the
      // accept loop spin.
      std::this_thread::sleep_until(until);
      return false;
    }
  }
}

std::string peer_text(const sockaddr_in& peer) {
  std::array<char, INET_ADDRSTRLEN> address{};
  inet_ntop(AF_INET, &peer.sin_addr, address.data(), address.size());
  return std::string(address.data()) + ":" + std::to_string(ntohs(peer.sin_port));
}

// The first `count` bytes, cut back to a character boundary so the cut never splits one.
std::string_view prefix_bytes(std::string_view text, std::size_t count) {
  // Also keeps text[count] below in range. With count 8 and a three-byte character at bytes 7 to
  // 9, byte 8 is a continuation byte, so count drops to 7 and the character is left out whole.
  if (text.size() <= count) return text;
  while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
  return text.substr(0, count);
}

// Equal length and equal bytes, without an early exit that would tell where they differ.
bool same_state(std::string_view received, std::string_view expected) {
  if (received.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < received.size(); ++i) {
    difference |= static_cast<unsigned char>(received[i] ^ expected[i]);
  }
  return difference == 0;
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which by
    // default ends the process. send may take only part of the bytes; the loop goes on with the
    // rest.
    const ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// One read of at most BUFFER_SIZE bytes, waiting at most `wait` for the first byte; a wake
// ends the wait as a failed read.
ssize_t read_once(int fd, int wake_fd, std::array<char, BUFFER_SIZE>& buffer,
                  std::chrono::milliseconds wait) {
  buffer.fill(0);
  std::array<pollfd, 2> ready{{{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}}};
  int polled;
  do {
    polled = poll(ready.data(), ready.size(), static_cast<int>(wait.count()));
  } while (polled < 0 && errno == EINTR);
  // 0 is the timeout. The wake counts even when request bytes are ready too, so a stop wins over a
  // pending request.
  if (polled <= 0 || ready[1].revents != 0) return -1;
  ssize_t received;
  do {
    received = recv(fd, buffer.data(), buffer.size(), 0);
  } while (received < 0 && errno == EINTR);
  return received;
}

std::string handle_callback(Cell<LoopbackShared>& shared, std::string_view request) {
  return shared.with_lock([&](LoopbackShared& record) {
    const std::optional<std::string> token = query_param(request, "token");
    const std::optional<std::string> state = query_param(request, "state");
    log_info(AUTH_SERVER_LOG_TARGET,
             "[velmoria:auth] callback: token_len=" + std::to_string(token ? token->size() : 0) +
                 " state=" +
                 debug_optional(state ? std::optional(prefix_bytes(*state, 8)) : std::nullopt) +
                 " expected=" + std::string(prefix_bytes(record.expected_state, 8)));
    // State is checked before the token, so a callback with a foreign state changes nothing. Both
    // 400 replies leave `done` false, and the server keeps accepting.
    if (!state || !same_state(*state, record.expected_state)) {
      return write_http_response(400, R"({"error":"state_mismatch"})");
    }
    if (!token || token->empty()) {
      return write_http_response(400, R"({"error":"missing_token"})");
    }
    // Stored before the reply is sent, so the token can already be polled when the client reads
    // the 200.
    record.token = *token;
    record.done = true;
    return write_http_response(200, R"({"status":"ok"})");
  });
}

void serve_connection(Cell<LoopbackShared>& shared, UniqueFd connection, int wake_fd,
                      std::chrono::milliseconds read_wait) {
  std::array<char, BUFFER_SIZE> buffer;
  const ssize_t received = read_once(connection.get(), wake_fd, buffer, read_wait);
  // 0 means the peer closed without sending, -1 a timeout, a wake or an error. The connection then
  // closes unanswered as `connection` goes out of scope.
  if (received <= 0) return;
  const std::string request =
      utf8_lossy(std::string_view(buffer.data(), static_cast<std::size_t>(received)));
  if (request.size() < CALLBACK_PREFIX.size() ||
      std::string_view(request).substr(0, CALLBACK_PREFIX.size()) != CALLBACK_PREFIX) {
    send_all(connection.get(), PREFLIGHT_REPLY);
    return;
  }
  const std::string reply = handle_callback(shared, request);
  send_all(connection.get(), reply);
}

}  // namespace

void run_loopback_server(SharedLoopback shared, UniqueFd listener, int wake_fd,
                         LoopbackLimits limits) {
  const auto start = std::chrono::steady_clock::now();
  while (true) {
    if (shared->with_lock([](const LoopbackShared& record) { return record.done; })) break;
    // Checked between connections only, so one being served at the deadline is finished first.
    if (std::chrono::steady_clock::now() - start > limits.lifetime) {
      log_warn(AUTH_SERVER_LOG_TARGET, "[velmoria:auth] loopback server timed out after 30s");
      shared->with_lock([](LoopbackShared& record) { record.error = SIGN_IN_TIMED_OUT; });
      break;
    }
    sockaddr_in peer{};
    socklen_t peer_length = sizeof(peer);
    int accepted;
    do {
      peer_length = sizeof(peer);
      accepted =
          accept4(listener.get(), reinterpret_cast<sockaddr*>(&peer), &peer_length, SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    if (accepted < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (woken_within(wake_fd, limits.idle_sleep)) break;
        continue;
      }
      log_error(AUTH_SERVER_LOG_TARGET,
                "[velmoria:auth] loopback accept error: " + errno_text(errno));
      break;
    }
    log_info(AUTH_SERVER_LOG_TARGET, "[velmoria:auth] loopback connection from " + peer_text(peer));
    serve_connection(*shared, UniqueFd(accepted), wake_fd, limits.read_wait);
  }
  log_info(AUTH_SERVER_LOG_TARGET, "[velmoria:auth] loopback server thread exiting");
  shared.reset();
  listener.reset();
}

}  // namespace velmoria
