/*
 * Turns one inode attribute on through ioctl when the object is built and off at destruction, the
 * latter only if the first succeeded.
 */
#include "support/immutable_path.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include "core/unique_fd.hpp"

namespace velmoria::testing {
namespace {

bool set_immutable(const std::filesystem::path& path, bool on) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  int flags = 0;
  // Setting replaces the whole flag word, so the current flags are read first.
  if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

}  // namespace

ImmutablePath::ImmutablePath(std::filesystem::path path) : path_(std::move(path)) {
  applied_ = set_immutable(path_, true);
}

ImmutablePath::~ImmutablePath() {
  if (applied_) set_immutable(path_, false);
}

}  // namespace velmoria::testing
