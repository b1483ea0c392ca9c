#pragma once

#include <optional>
#include <string>

#include "core/result.hpp"

namespace velmoria {

// The desktop session's protected store (Secret Service), holding the page's sign-in token
// between runs under the item name `velmoria_desktop_token`. Each fails with
// "Secret store unavailable: …" when no Secret Service answers. Nothing of the value is logged.

// The kept token, or nullopt when none is stored.
Result<std::optional<std::string>> secret_store_get();

Result<void> secret_store_set(const std::string& value);

// Succeeds also when nothing was stored.
Result<void> secret_store_delete();

}  // namespace velmoria
