#pragma once

#include <string_view>

namespace velmoria {

inline constexpr std::string_view PRODUCT_NAME = "Velmoria";
// Reverse-domain form: com, the company, the product; names the data and log directories.
inline constexpr std::string_view APP_IDENTIFIER = "com.orrinvale.velmoria";
inline constexpr std::string_view COMPANY_NAME = "Orrinvale";
inline constexpr std::string_view PACKAGE_DESCRIPTION = "Context-Aware Binaural Beats Desktop App";
inline constexpr std::string_view EXECUTABLE_NAME = "velmoria";

}  // namespace velmoria
