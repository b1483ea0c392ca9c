/*
 * Records the user's safety answers and the Gamma opt-in, and reports both together with the
 * session limits. Answers live in SafetyState for the run and as text preferences in storage, and
 * the status merges the two. Gamma takes two calls in order: confirm_gamma_warning, then
 * enable_gamma. Where both locks are needed, ack_state is taken first and the connection inside
 * it, so code holding the connection must not ask for ack_state.
 */
#include "commands/safety_commands.hpp"

#include <string>

#include "commands/session_info.hpp"
#include "commands/storage_commands.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/prefs.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {
namespace {

Result<void> store_pref(StorageState& storage, std::string_view key, std::string_view value) {
  return storage.conn.with_lock([&](SqliteConnection& conn) { return set_pref(conn, key, value); });
}

// Never negative: with until 1000, now 940 gives 60, while now 1000 or later gives 0, as does an
// unset time.
std::int64_t remaining_until(const std::optional<std::int64_t>& until, std::int64_t now) {
  if (!until || *until <= now) return 0;
  return *until - now;
}

}  // namespace

Result<SafetyAck> acknowledge_safety(bool read_and_understood, bool no_listed_conditions,
                                     SafetyState& safety, StorageState& storage) {
  // Holding the lock through the writes keeps two acknowledgements from mixing their rows.
  return safety.ack_state.with_lock([&](AckState& ack_state) -> Result<SafetyAck> {
    const bool accepted = read_and_understood && no_listed_conditions;
    const std::int64_t now_ms = unix_ms_now();
    ack_state.acknowledged = accepted;
    ack_state.ack =
        SafetyAck{accepted, read_and_understood, no_listed_conditions, now_ms, safety.app_version};
    // The acknowledgement above stays in memory when a write fails.
    const std::pair<std::string_view, std::string> rows[] = {
        {"safety_warning_accepted", accepted ? "true" : "false"},
        {"safety_ack_timestamp", std::to_string(now_ms)},
        {"safety_ack_version", safety.app_version},
    };
    // The first failed write ends the loop and is the answer; the rows after it are not written.
    for (const auto& [key, value] : rows) {
      TRY(store_pref(storage, key, value));
    }
    return *ack_state.ack;
  });
}

Result<SafetyStatus> get_safety_status(SafetyState& safety, StorageState& storage) {
  return safety.ack_state.with_lock([&](const AckState& ack_state) -> Result<SafetyStatus> {
    SafetyStatus status;
    // Looks at this run's acknowledgement only, so it is true after every start, even when an
    // acceptance is stored.
    status.requires_reack = !(ack_state.acknowledged && ack_state.ack &&
                              ack_state.ack->app_version == safety.app_version);
    const UserPrefs prefs = TRY(get_prefs(storage));
    // One clock reading serves both countdowns, so they refer to the same moment.
    const std::int64_t now = unix_seconds_now();
    status.break_remaining_seconds = remaining_until(safety.break_until.get(), now);
    status.discomfort_remaining_seconds = remaining_until(safety.discomfort_until.get(), now);
    status.discomfort_active = status.discomfort_remaining_seconds != 0;
    // A stored acceptance counts here: after a restart the page can see acknowledged and
    // requires_reack both true.
    status.acknowledged = ack_state.acknowledged || prefs.safety_warning_accepted;
    status.read_and_understood = ack_state.ack && ack_state.ack->read_and_understood;
    status.no_listed_conditions = ack_state.ack && ack_state.ack->no_listed_conditions;
    status.continuous_play_seconds = safety.continuous_play_seconds.get();
    status.break_required = safety.break_required.get();
    status.gamma_enabled = safety.gamma_enabled.get();
    status.gamma_confirmed = safety.gamma_confirmed.get();
    status.max_session_seconds = MAX_SESSION_SECONDS;
    return status;
  });
}

Result<bool> is_safety_accepted(StorageState& storage) {
  return TRY(get_prefs(storage)).safety_warning_accepted;
}

// Writes the preference only; ack_state is untouched, so requires_reack does not change.
Result<void> accept_safety_warning(StorageState& storage) {
  return store_pref(storage, "safety_warning_accepted", "true");
}

// Kept in memory, so it has to be given again in each run before enable_gamma.
void confirm_gamma_warning(SafetyState& safety) {
  safety.gamma_confirmed.set(true);
}

Result<void> enable_gamma(SafetyState& safety, StorageState& storage) {
  if (!safety.gamma_confirmed.get()) {
    return failure("Gamma band requires secondary safety confirmation");
  }
  // Gamma mappings play once this is set, so a call that answers a failure leaves it unset.
  TRY(store_pref(storage, "gamma_enabled", "true"));
  safety.gamma_enabled.set(true);
  log_info(COMMANDS_LOG_TARGET, "Gamma band enabled");
  return {};
}

}  // namespace velmoria
