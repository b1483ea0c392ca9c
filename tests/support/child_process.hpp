#pragma once

#include <sys/types.h>

#include <cstdint>

namespace velmoria::testing {

// A child process running `program` (found on PATH) with one optional argument; killed and
// reaped on destruction. A window owned by it names the program as its application.
class Child {
 public:
  explicit Child(const char* program, const char* argument = nullptr);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the end, killing the child first when asked.
  void reap(bool kill_first = false);
  // 0 when the program could not be started.
  std::uint32_t pid() const { return pid_ > 0 ? static_cast<std::uint32_t>(pid_) : 0; }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace velmoria::testing
