#pragma once

#include <string>

#include <sys/types.h>

namespace velmoria::testing {

// A private X server (Xvfb) on a display number it picks itself; stopped on destruction.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", ready for DISPLAY.
  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace velmoria::testing
