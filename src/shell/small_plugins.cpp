/*
 * Answers a few small commands of the page and checks the updater's settings at start. Each
 * factory pairs an optional start callback with an invoke callback, which returns false for a
 * command it does not know and otherwise answers through the message. The deep-link callbacks
 * share one object: start fills it and later commands read it.
 */
#include <fstream>
#include <iterator>

#include "shell/application.hpp"
#include "shell/opener.hpp"
#include "shell/plugin_args.hpp"
#include "shell/plugins.hpp"

namespace velmoria {

namespace {

Result<nlohmann::json> open_path(const InvokeMessage& message) {
  const std::string path = TRY(string_arg(message, "path"));
  TRY(open_external(path));
  // Success resolves to JSON null; a missing path or a failed open becomes a rejection in answer.
  return nullptr;
}

bool invoke_shell(std::string_view command, InvokeMessage& message, Application&) {
  if (command != "open") return false;
  answer(message, open_path(message));
  return true;
}

bool invoke_process(std::string_view command, InvokeMessage& message, Application& app) {
  if (command != "exit") return false;
  const nlohmann::json* code = find_payload_member(message, "code");
  int status = 0;
  // A code that is absent or not an integer, such as "2" or 1.5, leaves the status at 0.
  if (code != nullptr && code->is_number_integer()) status = code->get<int>();
  // The call is answered before the exit is requested, while there is still an application to
  // answer it.
  resolve_json(message, nullptr);
  app.exit(status);
  return true;
}

Result<void> start_updater(Application&, const nlohmann::json& settings) {
  // No settings means no updater is configured, which must not stop the build.
  if (settings.is_null()) return {};
  // On a value that is not an object, find returns end() instead of throwing, so the type check
  // can come after it.
  const auto endpoints = settings.find("endpoints");
  const auto pubkey = settings.find("pubkey");
  if (!settings.is_object() || endpoints == settings.end() || !endpoints->is_array() ||
      pubkey == settings.end() || !pubkey->is_string()) {
    return failure("the updater needs \"endpoints\" (a list) and \"pubkey\" (a text)");
  }
  for (const auto& endpoint : *endpoints) {
    if (!endpoint.is_string() || endpoint.get<std::string>().rfind("https://", 0) != 0) {
      return failure("updater endpoints must be https addresses");
    }
  }
  return {};
}

// The URL schemes of the deep-link settings, read when the plug-in starts.
struct DeepLinkSchemes {
  std::vector<std::string> schemes;
};

std::vector<std::string> command_line_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t end = all.find('\0', at);
    // The kernel ends each argument with a NUL, so "app\0\0x:1\0" gives "app", "" and "x:1".
    // Without a last NUL the length is too large and substr stops at the end of the text.
    arguments.push_back(all.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return arguments;
}

void read_schemes(const nlohmann::json& settings, DeepLinkSchemes& out) {
  // Settings of the wrong shape leave the list empty rather than failing, and entries that are not
  // text are skipped.
  out.schemes.clear();
  if (!settings.is_object()) return;
  const auto desktop = settings.find("desktop");
  if (desktop == settings.end() || !desktop->is_object()) return;
  const auto list = desktop->find("schemes");
  if (list == desktop->end() || !list->is_array()) return;
  for (const auto& scheme : *list) {
    if (scheme.is_string()) out.schemes.push_back(scheme.get<std::string>());
  }
}

// The links this process was started with, or null.
nlohmann::json current_links(const DeepLinkSchemes& schemes) {
  nlohmann::json links = nlohmann::json::array();
  const auto arguments = command_line_arguments();
  // Argument 0 is the program itself.
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    for (const auto& scheme : schemes.schemes) {
      // The colon is part of the match: scheme "app" accepts "app:x" but not "apple:x".
      if (arguments[i].rfind(scheme + ":", 0) == 0) links.push_back(arguments[i]);
    }
  }
  return links.empty() ? nlohmann::json(nullptr) : links;
}

}  // namespace

Plugin shell_plugin() {
  return Plugin{"shell", nullptr, &invoke_shell};
}

Plugin process_plugin() {
  return Plugin{"process", nullptr, &invoke_process};
}

Plugin updater_plugin() {
  return Plugin{"updater", &start_updater,
                [](std::string_view, InvokeMessage&, Application&) { return false; }};
}

Plugin deep_link_plugin() {
  // Shared ownership keeps the list alive for both callbacks, and copies of the plug-in still see
  // the same one.
  auto schemes = std::make_shared<DeepLinkSchemes>();
  return Plugin{"deep-link",
                [schemes](Application&, const nlohmann::json& settings) -> Result<void> {
                  read_schemes(settings, *schemes);
                  return {};
                },
                [schemes](std::string_view command, InvokeMessage& message, Application&) {
                  if (command != "get_current") return false;
                  resolve_json(message, current_links(*schemes));
                  return true;
                }};
}

}  // namespace velmoria
