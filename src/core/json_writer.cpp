/*
 * Appends JSON text to one string, with a single flag deciding where commas go. Every value and
 * key passes through before_value, which writes a comma if something precedes it at the same
 * level. Opening a container or writing a key clears the flag, and closing a container sets it for
 * the next sibling. String contents are repaired to well-formed UTF-8 when needed and then
 * escaped.
 */
#include "core/json_writer.hpp"

#include <charconv>

#include "core/hex_digit.hpp"
#include "core/number_text.hpp"
#include "core/utf8.hpp"

namespace velmoria {
namespace {

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;  // 24 characters hold every 64-bit value
  out.append(buffer, end);
}

// Copies unescaped runs whole: plain_from marks the first byte not yet copied, and each escape
// flushes the run before it. The text must be valid UTF-8, since bytes from 0x80 up pass through
// unchecked.
void append_escaped_valid(std::string& out, std::string_view text) {
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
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
      default:
        out += "\\u00";
        out += HEX_DIGITS[c >> 4];
        out += HEX_DIGITS[c & 0xF];
    }
  }
  out.append(text.substr(plain_from));
}

}  // namespace

void append_json_quoted(std::string& out, std::string_view text) {
  out += '"';
  // Valid text is escaped directly, which saves the repaired copy.
  if (is_valid_utf8(text)) {
    append_escaped_valid(out, text);
  } else {
    append_escaped_valid(out, utf8_lossy(text));
  }
  out += '"';
}

std::string json_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_json_quoted(out, text);
  return out;
}

// For {"a":1,"b":2} the brace clears the flag, key a writes no comma and clears it again, 1 sets
// it, and key b then writes the comma.
void JsonWriter::before_value() {
  if (needs_comma_) out_ += ',';
  needs_comma_ = true;
}

JsonWriter& JsonWriter::begin_object() {
  before_value();
  out_ += '{';
  needs_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  // Set even when the object was empty, because the object itself is a value that a sibling may
  // follow.
  needs_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  needs_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  needs_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  append_json_quoted(out_, name);
  out_ += ':';
  needs_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  before_value();
  append_json_quoted(out_, text);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::int64(std::int64_t value) {
  before_value();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::uint64(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::float32(float value) {
  before_value();
  out_ += float_json(value);
  return *this;
}

}  // namespace velmoria
