/*
 * Scans HTML just far enough to prepare a page for a content security policy, without building a
 * document tree. `next_tag` finds an opening tag and records its attributes as offsets into the
 * page, which lets `with_style_nonce` copy everything else unchanged and `inline_scripts` cut out
 * script bodies. `sha256_source` then turns such a body into a hash source.
 */
#include "html_scan.hpp"

#include <glib.h>

#include <cctype>
#include <optional>

namespace velmoria::tools {
namespace {

struct Attribute {
  std::string name;  // lower case
  bool has_value = false;
  std::size_t value_begin = 0;  // offsets into the page, quotes excluded
  std::size_t value_end = 0;
};

struct Tag {
  std::size_t begin = 0;
  std::size_t name_end = 0;
  std::size_t close = 0;  // offset of the final '>'
  std::vector<Attribute> attributes;
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// `prefix` must already be lower case, as only `text` is folded. `at` must not exceed the text's
// size, or the unsigned subtraction wraps.
bool starts_with_ci(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// The next opening tag named `name` (lower case) at or after `from`, with its attributes.
std::optional<Tag> next_tag(std::string_view html, std::string_view name, std::size_t from) {
  const std::string opener = "<" + std::string(name);
  for (std::size_t at = html.find('<', from); at != std::string_view::npos;
       at = html.find('<', at + 1)) {
    std::size_t after = at + opener.size();
    if (!starts_with_ci(html, at, opener) || after >= html.size()) continue;
    // The name must end here, so a search for `style` does not stop at `<styles>`.
    if (!is_space(html[after]) && html[after] != '>' && html[after] != '/') continue;
    Tag tag{at, after, 0, {}};
    std::size_t i = after;
    while (i < html.size()) {
      while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
      // The page ended inside the tag, so there is no complete tag to return.
      if (i >= html.size()) return std::nullopt;
      if (html[i] == '>') {
        tag.close = i;
        return tag;
      }
      Attribute attribute;
      while (i < html.size() && !is_space(html[i]) && html[i] != '=' && html[i] != '>' &&
             html[i] != '/') {
        attribute.name += lower(html[i++]);
      }
      while (i < html.size() && is_space(html[i])) ++i;
      if (i < html.size() && html[i] == '=') {
        ++i;
        while (i < html.size() && is_space(html[i])) ++i;
        attribute.has_value = true;
        if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
          char quote = html[i++];
          // A quoted value may contain spaces and `>`; only the same quote character ends it.
          attribute.value_begin = i;
          while (i < html.size() && html[i] != quote) ++i;
          attribute.value_end = i;
          if (i < html.size()) ++i;
        } else {
          // A slash does not end an unquoted value, so `src=/app.js` is read whole.
          attribute.value_begin = i;
          while (i < html.size() && !is_space(html[i]) && html[i] != '>') ++i;
          attribute.value_end = i;
        }
      }
      tag.attributes.push_back(std::move(attribute));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// With duplicates the first one wins, as it does in HTML parsers.
const Attribute* find_attribute(const Tag& tag, std::string_view name) {
  for (const auto& attribute : tag.attributes) {
    if (attribute.name == name) return &attribute;
  }
  return nullptr;
}

}  // namespace

std::string with_style_nonce(std::string_view html, std::string_view placeholder) {
  std::string out;
  // Everything before this offset is already in `out`; each step copies from here up to the next
  // edit.
  std::size_t copied = 0;
  for (auto tag = next_tag(html, "style", 0); tag; tag = next_tag(html, "style", tag->close)) {
    const Attribute* nonce = find_attribute(*tag, "nonce");
    if (nonce && nonce->has_value) {
      // Replaces only the value, so any quotes around it stay: with placeholder `N`, `<style
      // nonce="x">` becomes `<style nonce="N">`.
      out.append(html.substr(copied, nonce->value_begin - copied));
      out.append(placeholder);
      copied = nonce->value_end;
    } else {
      // A bare nonce attribute, or none: add a quoted one right after the element name.
      out.append(html.substr(copied, tag->name_end - copied));
      // Placed first, it takes precedence over a bare `nonce` later in the tag. `<style>` becomes
      // `<style nonce="N">`.
      out.append(" nonce=\"").append(placeholder).append("\"");
      copied = tag->name_end;
    }
  }
  // Copies the rest, which is the whole page when it has no style element.
  out.append(html.substr(copied));
  return out;
}

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  for (auto tag = next_tag(html, "script", 0); tag; tag = next_tag(html, "script", tag->close)) {
    std::size_t body = tag->close + 1;
    // Moves to the closing tag in any letter case; without one, the script runs to the end of the
    // page.
    std::size_t end = body;
    while (end < html.size() && !starts_with_ci(html, end, "</script")) ++end;
    if (!find_attribute(*tag, "src")) scripts.emplace_back(html.substr(body, end - body));
  }
  return scripts;
}

// Hashes the exact bytes given, so the script must reach the browser unchanged, whitespace
// included, for the source to match. The 32-byte digest becomes 44 base64 characters.
std::string sha256_source(std::string_view script) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()),
                    static_cast<gssize>(script.size()));
  guint8 digest[32];
  // Passed in as the buffer's capacity and set by GLib to the number of bytes written.
  gsize digest_size = sizeof digest;
  g_checksum_get_digest(checksum, digest, &digest_size);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, digest_size);
  std::string source = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return source;
}

}  // namespace velmoria::tools
