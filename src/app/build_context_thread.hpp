#pragma once

#include "core/result.hpp"
#include "shell/app_context.hpp"

namespace velmoria {

// Runs build_context on a thread of its own with an 8 MiB stack and waits for it. Fails only
// when the thread cannot be created, with the system's error text.
Result<Result<AppContext>> build_context_on_thread(AssetTable assets);

}  // namespace velmoria
