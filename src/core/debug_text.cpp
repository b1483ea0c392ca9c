/*
 * Renders strings, optionals and booleans for log text. Bytes are first repaired to well-formed
 * UTF-8 and then escaped in one pass, which lets that pass read the byte after a C2 lead without a
 * bounds check.
 */
#include "core/debug_text.hpp"

#include "core/hex_digit.hpp"
#include "core/utf8.hpp"

namespace velmoria {
namespace {

void append_code_escape(std::string& out, unsigned char code) {
  out += "\\u{";
  if (code >> 4) out += HEX_DIGITS[code >> 4];
  out += HEX_DIGITS[code & 0xF];
  out += '}';
}

}  // namespace

std::string debug_quoted(std::string_view bytes) {
  const std::string text = utf8_lossy(bytes);
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          append_code_escape(out, c);
        } else if (c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
          // U+0080..U+009F; after the lossy pass a C2 lead is always followed by its byte.
          append_code_escape(out, static_cast<unsigned char>(text[++i]));
        } else {
          // Bytes of other multi-byte characters pass through one at a time, unchanged.
          out += text[i];
        }
    }
  }
  return out + '"';
}

// A present but empty text gives Some(""), distinct from None.
std::string debug_optional(const std::optional<std::string_view>& text) {
  return text ? "Some(" + debug_quoted(*text) + ")" : "None";
}

std::string bool_text(bool value) {
  return value ? "true" : "false";
}

}  // namespace velmoria
