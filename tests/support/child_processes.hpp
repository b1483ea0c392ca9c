#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmoria::testing {

struct ProcessEntry {
  pid_t pid = 0;
  std::string name;  // the kernel's command name, at most 15 bytes
};

// The kernel's command name of WebKit's web processes, cut to its 15 bytes.
inline constexpr std::string_view WEB_PROCESS_NAME = "WebKitWebProces";

// The live children of `parent`, from /proc.
std::vector<ProcessEntry> child_processes(pid_t parent);

// Kills (SIGKILL) the web processes among the children of `parent`; how many it found.
int kill_web_processes(pid_t parent);

}  // namespace velmoria::testing
