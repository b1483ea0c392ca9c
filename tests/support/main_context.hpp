#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

#include "support/eventually.hpp"

namespace velmoria::testing {

// Runs the thread's default main context, where the calls that answer later are answered, until
// `condition` holds or `timeout` has passed; the condition's last answer.
inline bool run_main_context_until(const std::function<bool()>& condition,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  return eventually(
      [&] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return condition();
      },
      timeout);
}

// Runs the thread's default main context for `duration`, whatever comes due meanwhile.
inline void run_main_context_for(std::chrono::milliseconds duration) {
  run_main_context_until([] { return false; }, duration);
}

}  // namespace velmoria::testing
