#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmoria {

// The desktop URL scheme: the product name in lower case.
inline constexpr std::string_view URL_SCHEME = "velmoria";

// The updater fills the three placeholders when it checks; the application never asks it to.
inline constexpr std::string_view UPDATER_ENDPOINT =
    "https://updates.velmoria.app/releases/updater/{{target}}/{{arch}}/{{current_version}}";

// Base64 of a minisign public-key file (comment line naming the key id, then "Ed", the key id
// and the Ed25519 key). The secret half is kept by whoever signs releases, never here.
inline constexpr std::string_view UPDATER_PUBLIC_KEY =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEFFNzUzOTQyM0MyMUE1REYKUldUZnBTRThRamwx"
    "cmpEcFRndENjRXMraWRNRVJNcnhPd3YyaVZZcXRqZVFQWno0eXhhTG5EaHkK";

// Plug-in name to its settings: "deep-link" and "updater", nothing for the others.
std::map<std::string, nlohmann::json> plugin_settings();

}  // namespace velmoria
