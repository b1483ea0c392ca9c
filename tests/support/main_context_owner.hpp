#pragma once

#include <glib.h>

namespace velmoria::testing {

// While it lives, the calling thread owns GLib's default main context, as the shell's main thread
// does while its loop runs; the command dispatcher asserts that it runs on that thread.
class MainContextOwner {
 public:
  MainContextOwner() : owned_(g_main_context_acquire(nullptr) != FALSE) {}
  ~MainContextOwner() {
    if (owned_) g_main_context_release(nullptr);
  }
  MainContextOwner(const MainContextOwner&) = delete;
  MainContextOwner& operator=(const MainContextOwner&) = delete;

 private:
  bool owned_;
};

}  // namespace velmoria::testing
