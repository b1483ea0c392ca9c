/*
 * Turns a request path into the response for an embedded asset. serve_asset() derives a key from
 * the path, tries it and its fallbacks in the table, and decompresses the entry found. The key
 * that matched, not the one requested, then decides the content type and the page hashes. For an
 * .html page under a policy, the nonces written into the body are also collected for the policy,
 * so that the two agree.
 */
#include "shell/asset_protocol.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "core/hex_digit.hpp"
#include "core/log.hpp"
#include "core/utf8.hpp"
#include "shell/csp.hpp"

namespace velmoria {

namespace {

constexpr std::string_view LOG_TARGET = "shell::assets";

// Decodes in one pass and never rescans its output: "%2F" gives 2 * 16 + 15 = 47, a "/", while
// "%2541" gives "%41". A "%" without two hex digits after it stays as it is.
std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        bytes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    bytes.push_back(text[i]);
  }
  return bytes;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Collects the output in rounds of up to 65536 bytes, so the unpacked size need not be known:
// 150000 bytes take two full chunks and one of 18928.
Result<std::string> decompress(const AssetEntry& entry) {
  using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr),
                  &BrotliDecoderDestroyInstance);
  if (!decoder) return failure("brotli decoder unavailable");
  std::string out;
  std::size_t available_in = entry.size;
  const std::uint8_t* next_in = entry.data;
  std::array<std::uint8_t, 65536> chunk{};
  for (;;) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the result is looked at, because the round that reports success can also
    // carry the last bytes.
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // Also reached when the decoder asks for more input: the whole entry was given at the start,
    // so the stream is cut short.
    return failure("failed to decompress asset " + std::string(entry.key));
  }
}

// Replaces each occurrence of the placeholder with its own fresh number.
Result<std::vector<std::uint64_t>> fill_nonces(std::string& page, std::string_view placeholder,
                                               const NonceSource& nonce) {
  std::vector<std::uint64_t> made;
  std::size_t at = 0;
  // The numbers are kept in page order, and the search resumes behind each one. A nonce failure
  // leaves the page partly filled, so the caller must drop it.
  while ((at = page.find(placeholder, at)) != std::string::npos) {
    made.push_back(TRY(nonce()));
    const std::string number = std::to_string(made.back());
    page.replace(at, placeholder.size(), number);
    at += number.size();
  }
  return made;
}

}  // namespace

// "/docs/a%20b/" becomes "/docs/a b", and both "/" and an empty path become "/". The trailing
// slash goes before decoding, so one written as "%2F" at the end is kept.
std::string asset_key_for_path(std::string_view path) {
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = utf8_lossy(percent_decode(path));
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  return "/" + decoded;
}

std::string_view content_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> TYPES{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  // The order of the table does not matter, since each suffix includes its dot: "x.json" does not
  // end in ".js". The comparison is case-sensitive, so "X.PNG" falls through to the default type.
  for (const auto& [suffix, type] : TYPES) {
    if (ends_with(key, suffix)) return type;
  }
  return "application/octet-stream";
}

Result<AssetResponse> serve_asset(const AssetTable& table, const std::optional<std::string>& policy,
                                  std::string_view path, const NonceSource& nonce) {
  const std::string key = asset_key_for_path(path);
  // Follows the lookups, so that it names the entry that finally matched. A request for "/gone.js"
  // that falls through to "/index.html" is answered as text/html.
  std::string found_key = key;
  const AssetEntry* entry = table.files.find(found_key);
  if (entry == nullptr) {
    log_debug(LOG_TARGET, "Asset `" + key + "` not found; fallback to " + key + ".html");
    found_key = key + ".html";
    entry = table.files.find(found_key);
  }
  if (entry == nullptr) {
    log_debug(LOG_TARGET, "Asset `" + key + "` not found; fallback to " + key + "/index.html");
    found_key = key + "/index.html";
    entry = table.files.find(found_key);
  }
  if (entry == nullptr) {
    log_debug(LOG_TARGET, "Asset `" + key + "` not found; fallback to index.html");
    found_key = "/index.html";
    entry = table.files.find(found_key);
  }
  if (entry == nullptr) {
    const std::string text = "asset not found: " + std::string(path);
    log_error(LOG_TARGET, text);
    return failure(text);
  }

  std::string body = TRY(decompress(*entry));
  AssetResponse response{found_key, std::string(content_type_for(found_key)), std::move(body),
                         std::nullopt};
  // Without a policy the page goes out with its nonce placeholders unfilled.
  if (!ends_with(found_key, ".html") || !policy) return response;

  CspSources sources;
  sources.script_nonces = TRY(fill_nonces(response.body, SCRIPT_NONCE_PLACEHOLDER, nonce));
  sources.style_nonces = TRY(fill_nonces(response.body, STYLE_NONCE_PLACEHOLDER, nonce));
  // Global hashes come first, then those of this page; a page without an entry of its own gets
  // just the global ones.
  sources.hashes.assign(table.global_hashes.begin(), table.global_hashes.end());
  if (const PageHashes* page = table.page_hashes.find(found_key); page != nullptr) {
    sources.hashes.insert(sources.hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  response.content_security_policy = build_content_security_policy(*policy, sources);
  return response;
}

}  // namespace velmoria
