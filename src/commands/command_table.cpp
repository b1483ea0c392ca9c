/*
 * Maps command names to handlers that unpack a call, run the body and answer it. find_command
 * gives the row, and its `run` takes the listed arguments from the message and the states from the
 * registry, then calls the body with them. The first part that can't be taken rejects the call
 * before the body runs, so a bad `mapping` never reaches save_mapping. Rows made with command
 * answer with what the body returns; those made with deferred_command hand the body a Reply and
 * are answered when it is sent.
 */
#include "commands/command_table.hpp"

#include <vector>

#include "audio/audio_state.hpp"
#include "auth_server/auth_states.hpp"
#include "commands/auth_commands.hpp"
#include "commands/detect_context.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/override_commands.hpp"
#include "commands/ping_audio.hpp"
#include "commands/playback_commands.hpp"
#include "commands/safety_commands.hpp"
#include "commands/secret_commands.hpp"
#include "commands/session_info.hpp"
#include "commands/storage_commands.hpp"
#include "context/detector/context_detector.hpp"
#include "desktop/secret_store.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {
namespace {

// Every command the page can call: its name, its body and what the body takes (arguments, then
// states, in the order the body receives them).
const std::vector<CommandRow>& command_rows() {
  // Built once, on the first lookup. The parts of a row must stand in the order of the body's
  // parameters. The compiler catches a swap of unrelated types, but not of two alike, such as
  // `key` and `value` of save_pref or the two booleans of acknowledge_safety. An argument's key is
  // the payload member it is read from; a state is found by its type, and its key appears only in
  // the error text.
  static const std::vector<CommandRow> rows = {
      command("get_status", get_status, state<AudioState>("audio"),
              state<ContextDetector>("context")),
      command("toggle_playback", toggle_playback, state<AudioState>("audio")),
      command("set_volume", set_volume, arg<float>("volume"), state<AudioState>("audio")),
      command("set_carrier_frequency", set_carrier_frequency, arg<float>("freq"),
              state<AudioState>("audio")),
      command("detect_context", detect_context, state<AudioState>("audio"),
              state<ContextDetector>("context"), state<StorageState>("storage"),
              state<SafetyState>("safety"), state<MappingRules>("mappings")),
      command("ping_audio", ping_audio),
      command("set_manual_override", set_manual_override, arg<std::string>("contextType"),
              state<AudioState>("audio"), state<ContextDetector>("context")),
      command("resume_auto_detect", resume_auto_detect, state<ContextDetector>("context")),
      command("get_prefs", get_prefs, state<StorageState>("storage")),
      command("save_pref", save_pref, arg<std::string>("key"), arg<std::string>("value"),
              state<StorageState>("storage")),
      command("get_mappings", get_mappings, state<StorageState>("storage")),
      command("save_mapping", save_mapping, arg<ContextMapping>("mapping"),
              state<StorageState>("storage"), state<MappingRules>("mappings")),
      command("delete_mapping", delete_mapping, arg<std::int64_t>("id"),
              state<StorageState>("storage"), state<MappingRules>("mappings")),
      command("log_usage", log_usage, arg<UsageLog>("log"), state<StorageState>("storage")),
      command("get_usage_stats", get_usage_stats, arg<std::int64_t>("days"),
              state<StorageState>("storage")),
      command("tick_session", tick_session, app_handle, state<AudioState>("audio"),
              state<SafetyState>("safety")),
      command("get_session_info", get_session_info, state<SafetyState>("safety")),
      command("get_safety_status", get_safety_status, state<SafetyState>("safety"),
              state<StorageState>("storage")),
      command("is_safety_accepted", is_safety_accepted, state<StorageState>("storage")),
      command("acknowledge_safety", acknowledge_safety, arg<bool>("readAndUnderstood"),
              arg<bool>("noListedConditions"), state<SafetyState>("safety"),
              state<StorageState>("storage")),
      command("accept_safety_warning", accept_safety_warning, state<StorageState>("storage")),
      command("confirm_gamma_warning", confirm_gamma_warning, state<SafetyState>("safety")),
      command("enable_gamma", enable_gamma, state<SafetyState>("safety"),
              state<StorageState>("storage")),
      command("discomfort_stop", discomfort_stop, state<AudioState>("audio"),
              state<SafetyState>("safety"), state<StorageState>("storage")),
      command(
          "start_auth_server",
          [](const std::string& state_text, AuthServerState& server) {
            // The lambda puts the argument before the state, as the table does, while
            // start_auth_server takes them the other way round. It also lets the default
            // LoopbackLimits apply, which a function pointer would not carry.
            return start_auth_server(server, state_text);
          },
          arg<std::string>("state"), state<AuthServerState>("server")),
      command("poll_auth_server", poll_auth_server, state<AuthServerState>("server")),
      command("stop_auth_server", stop_auth_server, state<AuthServerState>("server")),
      command(
          "set_desktop_auth",
          [](const std::string& token, DesktopAuthState& auth) { set_desktop_auth(auth, token); },
          arg<std::string>("token"), state<DesktopAuthState>("auth")),
      command("clear_desktop_auth", clear_desktop_auth, state<DesktopAuthState>("auth")),
      deferred_command("secret_store_get", secret_store_get, state<SecretStore>("secrets")),
      deferred_command("secret_store_set", secret_store_set, arg<std::string>("value"),
                       state<SecretStore>("secrets")),
      deferred_command("secret_store_delete", secret_store_delete, state<SecretStore>("secrets")),
  };
  return rows;
}

}  // namespace

// The pointer stays valid while the program runs, since the static table isn't changed after it is
// built. An unknown name gives nullptr, which the caller has to check before using `run`.
const CommandRow* find_command(std::string_view name) {
  for (const CommandRow& row : command_rows()) {
    // Names must match exactly, including case. The first match wins, so a second row with the
    // same name would never be reached.
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace velmoria
