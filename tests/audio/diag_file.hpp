#pragma once

#include <string>
#include <vector>

namespace velmoria::testing {

// The diagnostic log of this test program, started once in a temporary directory. Lines are
// read from a mark so each test sees only its own.
class DiagFile {
 public:
  DiagFile();
  // The lines written since this object was made, without their "[velmoria:audio] " tag.
  std::vector<std::string> lines() const;

 private:
  std::size_t start_;
};

}  // namespace velmoria::testing
