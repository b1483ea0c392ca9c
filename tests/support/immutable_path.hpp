#pragma once

#include <filesystem>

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

}  // namespace velmoria::testing
