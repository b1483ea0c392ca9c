#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmoria::tools {

// The page with every <style> element's nonce attribute set to `placeholder` (added where the
// element has none), so the shell can put a fresh nonce there on each response.
std::string with_style_nonce(std::string_view html, std::string_view placeholder);

// The text of every <script> element that has no src attribute, in page order.
std::vector<std::string> inline_scripts(std::string_view html);

// The policy source for a script: a single quote, "sha256-", the base64 SHA-256 digest, a quote.
std::string sha256_source(std::string_view script);

}  // namespace velmoria::tools
