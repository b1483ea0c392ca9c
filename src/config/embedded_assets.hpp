#pragma once

#include "shell/assets.hpp"

namespace velmoria {

// The page's files as the build embedded them (brotli streams in a perfect-hash map) with their
// policy hashes. Static data: building the value allocates and hashes nothing.
AssetTable embedded_asset_table();

}  // namespace velmoria
