// The preference number rules against the C library: whatever they accept must read as
// strtof/strtoull read it, and every plain digit string in range must be accepted.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "storage/prefs.hpp"

namespace {

void check_float(const std::string& text) {
  const std::optional<float> parsed = velmoria::parse_pref_float(text);
  if (!parsed) return;
  if (text.empty() || text.find_first_of(" \t\n\r\f\v,xX") != std::string::npos) std::abort();
  char* end = nullptr;
  const float expected = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size()) std::abort();
  if (std::isnan(expected) ? !std::isnan(*parsed)
                           : std::memcmp(&expected, &*parsed, sizeof(float)) != 0) {
    std::abort();
  }
}

void check_uint64(const std::string& text) {
  const std::optional<std::uint64_t> parsed = velmoria::parse_pref_uint64(text);
  const std::size_t digits_from = !text.empty() && text[0] == '+' ? 1 : 0;
  const bool plain = text.size() > digits_from &&
                     text.find_first_not_of("0123456789", digits_from) == std::string::npos;
  if (!plain) {
    if (parsed) std::abort();
    return;
  }
  errno = 0;
  const unsigned long long expected = std::strtoull(text.c_str() + digits_from, nullptr, 10);
  const bool in_range = errno != ERANGE;
  if (parsed.has_value() != in_range) std::abort();
  if (parsed && *parsed != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // strtof and strtoull stop at a NUL; the rules must refuse one anyway.
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) {
    if (velmoria::parse_pref_float(text) || velmoria::parse_pref_uint64(text)) std::abort();
    return 0;
  }
  check_float(text);
  check_uint64(text);
  return 0;
}
