#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace velmoria::testing {

// The real program in a child process with some environment variables replaced (an empty value
// removes the variable), its standard output and error captured in files. `before_exec` runs in
// the child just before the program replaces it (to restrict what the process may do, say).
class Program {
 public:
  Program(const std::filesystem::path& executable, const std::map<std::string, std::string>& env,
          const std::filesystem::path& output_dir,
          const std::function<void()>& before_exec = nullptr);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  std::string out() const;
  std::string err() const;

  // Waits until standard output holds `text`; false on timeout or when the program ended first.
  bool wait_for_output(const std::string& text,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The exit status, waiting for the end; nullopt on timeout or when a signal ended it.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  bool running();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path out_path_;
  std::filesystem::path err_path_;
};

}  // namespace velmoria::testing
