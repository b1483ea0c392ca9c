/*
 * Parses and prints versions made of exactly three dot-separated unsigned numbers. A sign, a
 * suffix, a missing part or a number too large for 64 bits fails the whole text.
 */
#include <charconv>

#include "shell/app_context.hpp"

namespace velmoria {

Result<SemanticVersion> parse_semantic_version(const std::string& text) {
  SemanticVersion version;
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at == end || *at != '.') return failure("invalid version `" + text + "`");
      ++at;
    }
    const char* start = at;
    const auto [next, error] = std::from_chars(at, end, *parts[i]);
    // "1.02.3" fails here, as its second part spans two characters and starts with 0; a lone "0"
    // passes.
    const bool leading_zero = next - start > 1 && *start == '0';
    if (error != std::errc() || leading_zero) return failure("invalid version `" + text + "`");
    at = next;
  }
  if (at != end) return failure("invalid version `" + text + "`");
  return version;
}

std::string semantic_version_text(const SemanticVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

}  // namespace velmoria
