#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "shell/assets.hpp"
#include "shell/random_nonce.hpp"

namespace velmoria {

// The custom URI scheme that serves the asset table; pages live at ASSET_ORIGIN.
inline constexpr std::string_view ASSET_SCHEME = "app";
inline constexpr std::string_view ASSET_ORIGIN = "app://localhost";

// True for an address of one of our pages: ASSET_ORIGIN followed by a path.
inline bool is_asset_url(std::string_view uri) {
  return uri.size() > ASSET_ORIGIN.size() && uri.starts_with(ASSET_ORIGIN) &&
         uri[ASSET_ORIGIN.size()] == '/';
}

// The address of a page of the asset table, given with or without its leading "/".
inline std::string asset_page_url(std::string_view page) {
  std::string url(ASSET_ORIGIN);
  if (!page.starts_with('/')) url += '/';
  return url.append(page);
}

struct AssetResponse {
  std::string key;  // the asset that answered, after the fallbacks
  std::string content_type;
  std::string body;
  // Set for HTML pages served under a policy.
  std::optional<std::string> content_security_policy;
};

// A fresh random 64-bit number per call, or why there is none.
using NonceSource = std::function<Result<std::uint64_t>()>;

// The asset key of a request path: one trailing "/" removed, percent-decoded (ill-formed UTF-8
// becomes U+FFFD), one leading "/" removed, then "/" prefixed.
std::string asset_key_for_path(std::string_view path);

// Content type from the file name's extension.
std::string_view content_type_for(std::string_view key);

// Looks the path up with its fallbacks, decompresses the hit and, for HTML under a policy, fills
// the nonce placeholders and builds the policy header. Fails with "asset not found: {}", or with
// the nonce source's failure.
Result<AssetResponse> serve_asset(const AssetTable& table, const std::optional<std::string>& policy,
                                  std::string_view path, const NonceSource& nonce = random_nonce);

}  // namespace velmoria
