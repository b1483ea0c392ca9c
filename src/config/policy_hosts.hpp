#pragma once

#include <string_view>

namespace velmoria {

// The outside services the page may reach, as policy sources. Changing a host here changes the
// policy and nothing else; the page's own sign-in addresses live in ui/src/lib/auth_hosts.ts.

// Public content-delivery host for scripts.
inline constexpr std::string_view SCRIPT_CDN_SOURCE = "https://cdn.orrinvale.com";
// The sign-in provider's development-accounts domain, any subdomain.
inline constexpr std::string_view SIGN_IN_DEV_ACCOUNTS_SOURCE =
    "https://*.accounts-dev.orrinvale.com";
// The sign-in provider's main domain, any subdomain.
inline constexpr std::string_view SIGN_IN_PROVIDER_SOURCE = "https://*.orrinvale-id.com";
// The product's own sign-in host at the provider, below the product website's domain.
inline constexpr std::string_view PRODUCT_SIGN_IN_SOURCE = "https://accounts.velmoria.app";
// The sign-in provider's programming-interface host.
inline constexpr std::string_view SIGN_IN_API_SOURCE = "https://api.orrinvale-id.com";
// The sign-in provider's image host.
inline constexpr std::string_view SIGN_IN_IMAGE_SOURCE = "https://img.orrinvale-id.com";

}  // namespace velmoria
