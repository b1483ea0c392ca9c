#include "app/run.hpp"

#include <cstdlib>

#include "app/context_thread.hpp"
#include "app/fatal.hpp"
#include "app/setup.hpp"
#include "commands/invoke_handler.hpp"
#include "config/embedded_assets.hpp"
#include "shell/plugins.hpp"

namespace velmoria {
namespace {

// The exit status of a fatal error while the context is being built.
constexpr int CONTEXT_BUILD_FAILURE_STATUS = 101;

}  // namespace

ApplicationBuilder application_builder() {
  ApplicationBuilder builder;
  builder.plugin(log_plugin())
      .plugin(shell_plugin())
      .plugin(notification_plugin())
      .plugin(process_plugin())
      .plugin(updater_plugin())
      .plugin(deep_link_plugin())
      .setup(setup)
      .invoke_handler(invoke_handler);
  return builder;
}

Application build_application(ApplicationBuilder builder) {
  auto built = build_context_on_thread(embedded_asset_table());
  if (!built) fatal_error("unable to create thread with 8MiB stack", built.error());
  if (!*built) {
    fatal_error("failed to build the generated context during its creation", built->error(),
                CONTEXT_BUILD_FAILURE_STATUS);
  }
  auto app = builder.build(std::move(**built));
  if (!app) fatal_error("error while running the application", app.error());
  return *app;
}

void run() {
  std::exit(build_application(application_builder()).run(ignore_run_event));
}

}  // namespace velmoria
