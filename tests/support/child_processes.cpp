#include "support/child_processes.hpp"

#include <signal.h>

#include <filesystem>
#include <sstream>

#include "support/temp_dir.hpp"

namespace velmoria::testing {

std::vector<ProcessEntry> child_processes(pid_t parent) {
  std::vector<ProcessEntry> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // pid (comm) state ppid ...: the command name may hold blanks and parentheses, so it ends at
    // the last ")". A process that ended meanwhile leaves an empty text.
    const std::string stat = read_file(entry.path() / "stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    fields >> state >> ppid;
    // A zombie waits only to be reaped.
    if (ppid == parent && state != "Z" && state != "X") {
      children.push_back({std::stoi(name), stat.substr(open + 1, close - open - 1)});
    }
  }
  return children;
}

int kill_web_processes(pid_t parent) {
  int found = 0;
  for (const ProcessEntry& child : child_processes(parent)) {
    if (child.name != WEB_PROCESS_NAME) continue;
    ::kill(child.pid, SIGKILL);
    ++found;
  }
  return found;
}

}  // namespace velmoria::testing
