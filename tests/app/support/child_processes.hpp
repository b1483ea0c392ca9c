#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmoria::testing {

struct ProcessEntry {
  pid_t pid = 0;
  std::string name;  // the kernel's command name, at most 15 bytes
};

// The live children of `parent`, from /proc.
std::vector<ProcessEntry> child_processes(pid_t parent);

}  // namespace velmoria::testing
