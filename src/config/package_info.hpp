#pragma once

#include "core/result.hpp"
#include "shell/app_context.hpp"

namespace velmoria {

// Name, version (parsed from the version text), authors, description and executable name.
Result<PackageInfo> package_info();

}  // namespace velmoria
