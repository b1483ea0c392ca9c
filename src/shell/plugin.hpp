#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/invoke.hpp"
#include "core/result.hpp"

namespace velmoria {

class Application;

// A plug-in of the shell, reached by the page as "plugin:NAME|COMMAND" once the permission check
// has passed. Both callbacks run on the main thread.
struct Plugin {
  std::string name;
  // Called while the application is built, with the plug-in's settings from the configuration
  // (null when there are none); a failure stops the build.
  std::function<Result<void>(Application& app, const nlohmann::json& settings)> start;
  // Answers one command (the part after "|") through the message; false when the plug-in has no
  // such command, and the shell then answers that it is not supported.
  std::function<bool(std::string_view command, InvokeMessage& message, Application& app)> invoke;
};

}  // namespace velmoria
