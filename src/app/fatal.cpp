#include "app/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace velmoria {

void fatal_error(std::string_view message, std::string_view cause) {
  std::string line = std::string(message) + ": " + std::string(cause) + "\n";
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::exit(EXIT_FAILURE);
}

std::string quoted_cause(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace velmoria
