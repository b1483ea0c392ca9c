#include "core/diag_log.hpp"

#include <cstdio>
#include <string>

namespace velmoria {

void init_diag_log(const std::filesystem::path&) {}

void diag_log(std::string_view message) {
  std::string line = "[velmoria:audio] " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace velmoria
