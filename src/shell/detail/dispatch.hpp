#pragma once

#include <memory>

#include "core/invoke.hpp"

namespace velmoria {

struct ApplicationState;

// Hands one call to a plug-in or the application's handler, after the checks.
void dispatch_invoke(const std::shared_ptr<ApplicationState>& app, InvokeMessage message);

}  // namespace velmoria
