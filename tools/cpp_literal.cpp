/*
 * Turns bytes or text into C++ source literals. Both functions pass each byte through
 * `append_escaped`; `byte_string_literal` also breaks long output into adjacent literals, which
 * the compiler joins again.
 */
#include "cpp_literal.hpp"

namespace velmoria::tools {
namespace {

constexpr std::size_t LINE_WIDTH = 100;

// Escapes `?` too, so no trigraph can form. A newline, byte 10, becomes `\012`.
void append_escaped(std::string& out, unsigned char c) {
  // Three octal digits always, so a following digit can never extend the escape.
  if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"' && c != '?') {
    out += static_cast<char>(c);
    return;
  }
  out += '\\';
  out += static_cast<char>('0' + ((c >> 6) & 7));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string byte_string_literal(std::string_view bytes) {
  std::string out = "\"";
  std::size_t line_start = 0;
  for (char c : bytes) {
    // Checked between bytes, so an escape is never split; a line may run a few characters past the
    // width.
    if (out.size() - line_start >= LINE_WIDTH) {
      out += "\"\n    \"";
      line_start = out.size();
    }
    append_escaped(out, static_cast<unsigned char>(c));
  }
  out += '"';
  return out;
}

std::string text_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) append_escaped(out, static_cast<unsigned char>(c));
  out += '"';
  return out;
}

}  // namespace velmoria::tools
