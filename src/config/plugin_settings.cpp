/*
 * Builds the plug-in settings from the header's constants, inner objects first, each moved into
 * its parent.
 */
#include "config/plugin_settings.hpp"

namespace velmoria {

std::map<std::string, nlohmann::json> plugin_settings() {
  using nlohmann::json;
  // An explicit array keeps a single scheme a list: {"desktop":{"schemes":["velmoria"]}}.
  json schemes = json::array();
  schemes.push_back(std::string(URL_SCHEME));
  json desktop = json::object();
  desktop["schemes"] = std::move(schemes);
  json deep_link = json::object();
  deep_link["desktop"] = std::move(desktop);

  json endpoints = json::array();
  endpoints.push_back(std::string(UPDATER_ENDPOINT));
  json updater = json::object();
  updater["endpoints"] = std::move(endpoints);
  updater["pubkey"] = std::string(UPDATER_PUBLIC_KEY);

  return {{"deep-link", std::move(deep_link)}, {"updater", std::move(updater)}};
}

}  // namespace velmoria
