// Any request path against the embedded page: the key is always "/" plus well-formed UTF-8, and
// serving always finds an answer (the page itself at worst), byte-exact and never empty.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "config/content_security_policy.hpp"
#include "config/embedded_assets.hpp"
#include "core/utf8.hpp"
#include "shell/asset_protocol.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Serving logs every fallback to standard output; libFuzzer reports on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const velmoria::AssetTable table = velmoria::embedded_asset_table();
  static const std::optional<std::string> policy = velmoria::content_security_policy();
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  const std::string key = velmoria::asset_key_for_path(path);
  if (key.empty() || key[0] != '/' || !velmoria::is_valid_utf8(key)) std::abort();

  const velmoria::Result<velmoria::AssetResponse> served =
      velmoria::serve_asset(table, policy, path, [] { return std::uint64_t{42}; });
  if (!served || served->body.empty() || served->key.empty()) std::abort();
  const bool html = served->key.ends_with(".html");
  if (html != served->content_security_policy.has_value()) std::abort();
  return 0;
}
