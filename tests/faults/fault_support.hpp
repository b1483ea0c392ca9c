#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {

// Sets the immutable attribute on a file or directory until destroyed: the file cannot be opened
// for writing, nothing can be created, renamed or removed in the directory, not even by root (for
// whom permission bits mean nothing).
class ImmutablePath {
 public:
  explicit ImmutablePath(std::filesystem::path path);
  ~ImmutablePath();
  ImmutablePath(const ImmutablePath&) = delete;
  ImmutablePath& operator=(const ImmutablePath&) = delete;

  // False when the file system does not support the attribute.
  bool applied() const { return applied_; }

 private:
  std::filesystem::path path_;
  bool applied_ = false;
};

// Threads and open file descriptors of this process, from /proc.
std::size_t thread_count();
std::size_t open_fd_count();

// The ids of this process's threads, from /proc: which ones a step added, and whether they are
// gone, whatever the libraries' own threads do meanwhile.
std::set<std::string> thread_ids();

// The data directory whose diagnostic log this process writes; its path can be set only once
// per process, so every test shares it.
const std::filesystem::path& diag_data_dir();

}  // namespace velmoria::testing
