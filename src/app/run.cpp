#include "app/run.hpp"

#include <cstdlib>

#include "app/build_context_thread.hpp"
#include "app/fatal.hpp"
#include "app/run_end.hpp"
#include "app/setup.hpp"
#include "commands/invoke_handler.hpp"
#include "config/embedded_assets.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "shell/plugins.hpp"
#include "shell/single_instance.hpp"
#include "tray/main_window.hpp"

namespace velmoria {
namespace {

// The exit status of a fatal error while the context is being built.
constexpr int CONTEXT_BUILD_FAILURE_STATUS = 101;

// The page's background, the theme's `surface` (#0f1117) in ui/src/index.css: the window is
// dark from its first frame, not GTK's light grey until the page has loaded.
constexpr RgbColor PAGE_BACKGROUND{0x0f, 0x11, 0x17};

// A later start asks for the window, and gets it as the tray's settings item shows it.
void show_main_window(Application& app) {
  if (auto window = main_window(app)) show_and_focus(*window);
}

// Comes before the build, whose log facility already writes into the data directory: a start
// that finds Velmoria running in the session hands over to it and ends, having changed nothing.
std::shared_ptr<InstanceClaim> claim_the_session(std::string_view identifier) {
  auto check = claim_single_instance(identifier);
  if (!check) fatal_error("Failed to check for a running instance", check.error());
  switch (check->role) {
    case InstanceRole::First:
      break;
    case InstanceRole::Activated:
      log_info(APP_LOG_TARGET,
               "[velmoria:startup] already running: asked the running instance to show its window");
      std::exit(EXIT_SUCCESS);
    case InstanceRole::LockedOut:
      fatal_error("Velmoria is already running",
                  "another instance holds " + check->lock_file.string() +
                      ", and with no session bus it cannot be asked to show its window");
  }
  return check->claim;
}

// The process ends without destroying the managed states, so what they hold that must not
// outlive the run (threads, the database's log) is ended here, on every way out of the loop.
void on_run_event(Application& app, RunEvent event) {
  if (event == RunEvent::Exit) end_run(app.state());
}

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
      .invoke_handler(invoke_handler)
      .background_color(PAGE_BACKGROUND);
  return builder;
}

Application build_application(ApplicationBuilder builder) {
  auto built = build_context_on_thread(embedded_asset_table());
  if (!built) fatal_error("unable to create thread with 8MiB stack", built.error());
  if (!*built) {
    fatal_error("failed to build the generated context during its creation", built->error(),
                CONTEXT_BUILD_FAILURE_STATUS);
  }
  AppContext context = std::move(**built);
  builder.single_instance(claim_the_session(context.config.identifier), show_main_window);
  auto app = builder.build(std::move(context));
  if (!app) fatal_error("error while running the application", app.error());
  return *app;
}

void run() {
  std::exit(build_application(application_builder()).run(on_run_event));
}

}  // namespace velmoria
