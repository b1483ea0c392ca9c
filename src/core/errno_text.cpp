#include "core/errno_text.hpp"

#include <string.h>

#include <array>

namespace velmoria {
namespace {

// glibc declares the GNU strerror_r, which returns its text (often a static one, not the
// buffer); other C libraries declare the XSI one, which fills the buffer and returns a status.
// One overload per result type takes whichever the headers declare.
[[maybe_unused]] const char* strerror_r_text(const char* text, const char* /*buffer*/) {
  return text;
}
[[maybe_unused]] const char* strerror_r_text(int status, const char* buffer) {
  return status == 0 ? buffer : nullptr;
}

}  // namespace

std::string errno_text(int error_number) {
  std::array<char, 256> buffer{};
  const char* text =
      strerror_r_text(strerror_r(error_number, buffer.data(), buffer.size()), buffer.data());
  if (text == nullptr) return "Unknown error " + std::to_string(error_number);
  return text;
}

}  // namespace velmoria
