/*
 * A small blocking client on a raw loopback socket, which sends a test's bytes exactly as given
 * and returns the reply unparsed. Each function closes the descriptor that connect_loopback gives
 * it.
 */
#include "support/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmoria::testing {
namespace {

int connect_loopback(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> http_exchange(std::uint16_t port, const std::string& request) {
  const int fd = connect_loopback(port);
  if (fd < 0) return std::nullopt;
  std::size_t sent = 0;
  while (sent < request.size()) {
    // send may take only part of the data, so the loop goes on from there. MSG_NOSIGNAL turns a
    // closed peer into an error instead of a fatal SIGPIPE, and the reply is then still read.
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  shutdown(fd, SHUT_WR);
  std::string reply;
  char buffer[4096];
  ssize_t n;
  // Ends when the peer closes or on an error, and keeps what had arrived by then.
  while ((n = recv(fd, buffer, sizeof(buffer), 0)) > 0)
    reply.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return reply;
}

bool port_accepts(std::uint16_t port) {
  const int fd = connect_loopback(port);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace velmoria::testing
