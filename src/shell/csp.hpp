#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/assets.hpp"

namespace velmoria {

// Written in a page's nonce attributes; each occurrence becomes its own fresh number.
inline constexpr std::string_view SCRIPT_NONCE_PLACEHOLDER = "__SHELL_SCRIPT_NONCE__";
inline constexpr std::string_view STYLE_NONCE_PLACEHOLDER = "__SHELL_STYLE_NONCE__";

struct CspSources {
  std::vector<std::uint64_t> script_nonces;
  std::vector<std::uint64_t> style_nonces;
  std::vector<CspHash> hashes;
};

// The policy with 'self', the nonces and the hashes added to script-src and style-src (each only
// when it gains something), directives joined by "; ".
std::string build_content_security_policy(std::string_view policy, const CspSources& sources);

}  // namespace velmoria
