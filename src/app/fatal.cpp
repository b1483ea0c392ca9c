/*
 * Flushes standard output first, so earlier text is handed over before the fatal line, then exits
 * without unwinding the caller's locals.
 */
#include "app/fatal.hpp"

#include <cstdio>
#include <string>

namespace velmoria {

void fatal_error(std::string_view message, std::string_view cause, int status) {
  std::string line = std::string(message) + ": " + std::string(cause) + "\n";
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::exit(status);
}

}  // namespace velmoria
