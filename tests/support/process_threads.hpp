#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace velmoria::testing {

// Threads and open file descriptors of this process, from /proc.
std::size_t thread_count();
std::size_t open_fd_count();

// The ids of this process's threads, from /proc: which ones a step added, and whether they are
// gone, whatever the libraries' own threads do meanwhile.
std::set<std::string> thread_ids();

}  // namespace velmoria::testing
