#include "app/setup.hpp"

#include <filesystem>
#include <memory>

#include "app/audio_output_log.hpp"
#include "app/fatal.hpp"
#include "app/quiet_fold.hpp"
#include "app/startup_sync.hpp"
#include "audio/audio_state.hpp"
#include "commands/command_startup.hpp"
#include "commands/managed_states.hpp"
#include "core/app_identity.hpp"
#include "core/debug_text.hpp"
#include "core/diag_log.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/storage_state.hpp"
#include "tray/main_window.hpp"
#include "tray/tray_menu.hpp"

namespace velmoria {
namespace {

// The shell always resolves it (the account's home directory stands in for a missing HOME). A
// directory that cannot be created shows up as the database failing to open.
std::filesystem::path resolve_data_dir(const Application& app) {
  std::filesystem::path dir = app.data_dir();
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

}  // namespace

Result<void> setup(Application& app) {
  log_audio_output();

  const std::filesystem::path data_dir = resolve_data_dir(app);
  auto storage = open_storage(data_dir);
  if (!storage) fatal_error("Failed to initialize storage", debug_quoted(storage.error()));
  init_diag_log(data_dir);

  StateRegistry& states = app.state();
  manage_states(states, ManagedStates{.storage = std::move(*storage)});
  fold_when_quiet(*states.try_get<StorageState>());
  start_commands(states);
  startup_sync(*states.try_get<StorageState>(), *states.try_get<AudioState>());

  if (auto window = main_window(app)) {
    window->on_window_event([weak = WeakApplication(app)](WindowEvent& event) {
      if (auto live = weak.lock()) on_main_window_event(*live, event);
    });
  }

  if (app.context().default_window_icon.rgba.empty()) {
    fatal_error("Failed to create tray", "the configuration has no default window icon");
  }
  if (auto tray = create_tray(app); !tray) fatal_error("Failed to create tray", tray.error());

  log_info(APP_LOG_TARGET, "Velmoria v" + std::string(APP_VERSION) +
                               " started successfully — auth: loopback server");
  return {};
}

}  // namespace velmoria
