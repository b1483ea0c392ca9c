#pragma once

#include <cstdint>
#include <string>

namespace velmoria {

// One line of the usage statistics: a context text and its summed seconds.
struct UsageTotal {
  std::string context_type;
  std::int64_t total = 0;
};

}  // namespace velmoria
