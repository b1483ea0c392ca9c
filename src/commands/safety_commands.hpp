#pragma once

#include "commands/safety_state.hpp"
#include "core/result.hpp"

namespace velmoria {

struct AudioState;
struct StorageState;

Result<SafetyAck> acknowledge_safety(bool read_and_understood, bool no_listed_conditions,
                                     SafetyState& safety, StorageState& storage);
Result<SafetyStatus> get_safety_status(SafetyState& safety, StorageState& storage);
Result<bool> is_safety_accepted(StorageState& storage);
Result<void> accept_safety_warning(StorageState& storage);
void confirm_gamma_warning(SafetyState& safety);
// After confirm_gamma_warning: stores the preference, then lets Gamma mappings play for the rest
// of the run. A failed write changes nothing.
Result<void> enable_gamma(SafetyState& safety, StorageState& storage);

// Silences the audio at once, keeps it stopped until the user plays again, and starts the
// 24-hour cooldown. Never fails.
void discomfort_stop(AudioState& audio, SafetyState& safety, StorageState& storage);

}  // namespace velmoria
