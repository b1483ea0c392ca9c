#pragma once

#include <cstddef>
#include <filesystem>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {

// Sets the immutable attribute on a directory until destroyed: nothing can be created, renamed
// or removed in it, not even by root (for whom permission bits mean nothing).
class ImmutableDirectory {
 public:
  explicit ImmutableDirectory(std::filesystem::path path);
  ~ImmutableDirectory();
  ImmutableDirectory(const ImmutableDirectory&) = delete;
  ImmutableDirectory& operator=(const ImmutableDirectory&) = delete;

  // False when the file system does not support the attribute.
  bool applied() const { return applied_; }

 private:
  std::filesystem::path path_;
  bool applied_ = false;
};

// Threads and open file descriptors of this process, from /proc.
std::size_t thread_count();
std::size_t open_fd_count();

// The data directory whose diagnostic log this process writes; its path can be set only once
// per process, so every test shares it.
const std::filesystem::path& diag_data_dir();

}  // namespace velmoria::testing
