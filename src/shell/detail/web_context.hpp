#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>

#include "shell/gobject_ptr.hpp"

namespace velmoria {

struct ApplicationState;

// A web context whose website data and caches lie below the application's data directory.
GObjectPtr<WebKitWebContext> web_context_in(const std::filesystem::path& data_dir);

// Serves the asset table over ASSET_SCHEME in the application's web context.
void register_asset_scheme(const std::shared_ptr<ApplicationState>& app);

}  // namespace velmoria
