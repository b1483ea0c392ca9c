#include "support/process_threads.hpp"

#include <filesystem>

namespace velmoria::testing {
namespace {

std::size_t entries(const char* directory) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
    ++count;
  }
  return count;
}

}  // namespace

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

}  // namespace velmoria::testing
