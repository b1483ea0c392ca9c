/*
 * Fills the eight bytes of a number from the system call and turns to the random device only when
 * that fails. Both helpers loop until the buffer is full, since one call may deliver less than
 * asked.
 */
#include "shell/random_nonce.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "core/errno_text.hpp"
#include "core/unique_fd.hpp"

namespace velmoria {
namespace {

// 0 once every byte is filled, else the errno of the failure; only an interruption is retried.
int fill_from_getrandom(char* bytes, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

Result<void> fill_from_urandom(char* bytes, std::size_t size) {
  const UniqueFd device(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!device.valid()) return failure(errno_text(errno));
  std::size_t filled = 0;
  while (filled < size) {
    // After 3 of 8 bytes, the next call asks for 5 at offset 3.
    const ssize_t got = ::read(device.get(), bytes + filled, size - filled);
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
    } else if (got == 0) {
      // Without this branch, a device at its end would keep the loop running for ever.
      return failure("it ended after " + std::to_string(filled) + " bytes");
    } else if (errno != EINTR) {
      return failure(errno_text(errno));
    }
  }
  return {};
}

}  // namespace

Result<std::uint64_t> random_nonce() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  const int refused = fill_from_getrandom(bytes, sizeof value);
  if (refused == 0) return value;
  // Starts again at byte 0, overwriting whatever the first source left; `refused` keeps its errno,
  // which later calls may change.
  if (auto read = fill_from_urandom(bytes, sizeof value); !read) {
    return failure("no random numbers: getrandom: " + errno_text(refused) +
                   "; /dev/urandom: " + read.error());
  }
  return value;
}

}  // namespace velmoria
