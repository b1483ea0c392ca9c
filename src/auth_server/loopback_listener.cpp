/*
 * Opens a TCP listener that is reachable only from this machine and returns it with its port. Each
 * failure text begins with the stage that failed.
 */
#include "auth_server/loopback_listener.hpp"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "core/errno_text.hpp"

namespace velmoria {

Result<LoopbackListener> open_loopback_listener() {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return failure("bind loopback: " + errno_text(errno));
  const int on = 1;
  if (setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
    return failure("bind loopback: " + errno_text(errno));
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which is why getsockname has to ask for it after the
  // bind.
  address.sin_port = 0;
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(fd.get(), 128) != 0) {
    return failure("bind loopback: " + errno_text(errno));
  }
  sockaddr_in bound{};
  socklen_t length = sizeof(bound);
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return failure("get port: " + errno_text(errno));
  }
  // The current flags are read first so that adding O_NONBLOCK keeps them. An accept with no
  // connection waiting then returns at once.
  const int flags = fcntl(fd.get(), F_GETFL);
  if (flags < 0 || fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return failure("nonblocking: " + errno_text(errno));
  }
  return LoopbackListener{std::move(fd), ntohs(bound.sin_port)};
}

}  // namespace velmoria
