#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/perfect_hash.hpp"

namespace velmoria {

// One embedded file: its key ("/" and the path below the front-end directory) and its bytes as
// one brotli stream.
struct AssetEntry {
  std::string_view key;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

enum class CspHashKind { Script, Style };

// A source in policy form, quotes included: 'sha256-...'.
struct CspHash {
  CspHashKind kind = CspHashKind::Script;
  std::string_view source;
};

// The inline script and style hashes of one HTML page.
struct PageHashes {
  std::string_view key;
  std::span<const CspHash> hashes;
};

// The embedded assets as static data, as a build tool writes them: each map is its entries plus
// the displacements of a perfect hash over their keys (see perfect_hash.hpp), so a lookup is one
// constant-time probe and building the table allocates nothing.
struct AssetTable {
  PerfectMap<AssetEntry> files;
  // Added to the policy of every HTML page.
  std::span<const CspHash> global_hashes;
  PerfectMap<PageHashes> page_hashes;
};

}  // namespace velmoria
