/*
 * Gathers the package constants into one record, failing with the version text and the parser's
 * reason when the version does not parse.
 */
#include "config/package_info.hpp"

#include "core/app_identity.hpp"
#include "core/diag_log.hpp"

namespace velmoria {

Result<PackageInfo> package_info() {
  auto version = parse_semantic_version(std::string(APP_VERSION));
  if (!version)
    return failure("invalid version " + std::string(APP_VERSION) + ": " + version.error());
  return PackageInfo{std::string(PRODUCT_NAME), *version, std::string(COMPANY_NAME),
                     std::string(PACKAGE_DESCRIPTION), std::string(EXECUTABLE_NAME)};
}

}  // namespace velmoria
