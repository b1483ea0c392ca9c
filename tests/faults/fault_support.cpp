/*
 * Makes paths unwritable through the inode's immutable flag, and counts this process's threads and
 * descriptors by listing /proc. An ImmutablePath clears the flag only if it managed to set it. The
 * diagnostic log starts on the first request for its directory.
 */
#include "fault_support.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "core/diag_log.hpp"
#include "core/unique_fd.hpp"

namespace velmoria::testing {
namespace {

bool set_immutable(const std::filesystem::path& path, bool on) {
  // Read-only, because an immutable file could not be opened for writing when the flag has to be
  // cleared.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  int flags = 0;
  if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  // Changes one bit of the flags just read, so the path's other attributes survive.
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

std::size_t entries(const char* directory) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
    ++count;
  }
  return count;
}

}  // namespace

ImmutablePath::ImmutablePath(std::filesystem::path path) : path_(std::move(path)) {
  applied_ = set_immutable(path_, true);
}

ImmutablePath::~ImmutablePath() {
  if (applied_) set_immutable(path_, false);
}

std::size_t thread_count() {
  return entries("/proc/self/task");
}

std::set<std::string> thread_ids() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(entry.path().filename().string());
  }
  return ids;
}

// The iterator's own descriptor is counted too, the same on every call.
std::size_t open_fd_count() {
  return entries("/proc/self/fd");
}

const std::filesystem::path& diag_data_dir() {
  static TempDir dir;
  // Initialised once, after dir, so the log starts in a directory that is already set up.
  static const bool started = (init_diag_log(dir.path()), true);
  (void)started;
  return dir.path();
}

}  // namespace velmoria::testing
