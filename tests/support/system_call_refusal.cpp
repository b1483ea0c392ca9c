/*
 * Assembles a BPF program at run time, four leading instructions, two per refusal and a final
 * allow, then installs it on the calling thread.
 */
#include "support/system_call_refusal.hpp"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>
#include <vector>

namespace velmoria::testing {

bool refuse_system_calls(std::span<const SystemCallRefusal> refusals) {
#if defined(__x86_64__)
  constexpr unsigned ARCHITECTURE = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr unsigned ARCHITECTURE = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  // System call numbers differ between architectures, so a foreign one is allowed before any
  // number is compared; on a match the jump skips that return.
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCHITECTURE, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const SystemCallRefusal& refusal : refusals) {
    // A mismatch skips one instruction, the errno return, and reaches the next comparison.
    program.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(refusal.system_call), 0, 1));
    program.push_back(BPF_STMT(
        BPF_RET | BPF_K,
        SECCOMP_RET_ERRNO | (static_cast<unsigned>(refusal.error_number) & SECCOMP_RET_DATA)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  // Without CAP_SYS_ADMIN the kernel takes a filter only once no_new_privs is set.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace velmoria::testing
