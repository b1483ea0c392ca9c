/*
 * Opens files for appending and writes whole buffers to descriptors, hiding partial writes from
 * callers.
 */
#include "core/fd_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velmoria {

UniqueFd open_for_append(const std::filesystem::path& path) {
  return UniqueFd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // Bytes written before the error stay written; the caller is not told how many.
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace velmoria
