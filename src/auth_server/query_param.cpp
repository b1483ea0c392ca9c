/*
 * Picks one query value out of the raw text of an HTTP request and decodes its percent escapes and
 * plus signs. query_param cuts the target out between the first two blanks, finds the key in it
 * and decodes byte by byte, with parse_hex_byte reading each escape.
 */
#include "auth_server/query_param.hpp"

#include "core/hex_digit.hpp"
#include "core/utf8.hpp"

namespace velmoria {
namespace {

// Reads two bytes as an unsigned byte in base 16: an optional leading "+", then hex digits.
std::optional<unsigned> parse_hex_byte(std::string_view two) {
  if (!is_valid_utf8(two)) return std::nullopt;
  std::string_view digits = two;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    // Two digits give at most 255: "4a" is 4 * 16 + 10 = 74.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

}  // namespace

std::optional<std::string> query_param(std::string_view request, std::string_view name) {
  const std::size_t first_blank = request.find(' ');
  if (first_blank == std::string_view::npos) return std::nullopt;
  const std::size_t target_start = first_blank + 1;
  const std::size_t target_end = request.find(' ', target_start);
  // Without a second blank the request line is incomplete, and its last value could be cut short.
  if (target_end == std::string_view::npos) return std::nullopt;
  const std::string_view target = request.substr(target_start, target_end - target_start);

  const std::string key = std::string(name) + "=";
  const std::size_t key_at = target.find(key);
  if (key_at == std::string_view::npos) return std::nullopt;
  std::string_view raw = target.substr(key_at + key.size());
  // With no "&" behind the value, find_first_of gives npos and substr keeps the rest.
  raw = raw.substr(0, raw.find_first_of("& "));

  std::string decoded;
  std::size_t at = 0;
  while (at < raw.size()) {
    const char c = raw[at];
    // A "%" with fewer than two bytes after it stays as text, so "100%" decodes to itself, while
    // "%zz" fails the whole value.
    if (c == '%' && raw.size() - at >= 3) {
      const auto value = parse_hex_byte(raw.substr(at + 1, 2));
      if (!value) return std::nullopt;
      append_utf8(decoded, static_cast<char32_t>(*value));
      at += 3;
    } else if (c == '%') {
      decoded += '%';
      at += 1;
    } else if (c == '+') {
      decoded += ' ';
      at += 1;
    } else {
      append_utf8(decoded, static_cast<unsigned char>(c));
      at += 1;
    }
  }
  return decoded;
}

}  // namespace velmoria
