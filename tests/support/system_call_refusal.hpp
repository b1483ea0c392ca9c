#pragma once

#include <span>

namespace velmoria::testing {

// A system call to fail with an errno, as a seccomp filter in a restricted sandbox would.
struct SystemCallRefusal {
  long system_call;  // __NR_...
  int error_number;
};

// Installs a seccomp filter on the calling thread, inherited by what it forks and execs, that
// fails each listed call with its errno and lets every other one run. Meant for a child process:
// it cannot be undone. False where the kernel refuses the filter or the architecture is not one
// this knows.
bool refuse_system_calls(std::span<const SystemCallRefusal> refusals);

}  // namespace velmoria::testing
