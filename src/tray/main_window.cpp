/*
 * Finds, shows and hides the main window, and turns a close request into a hide when the stored
 * preference asks for it.
 */
#include "tray/main_window.hpp"

#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/prefs.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {
namespace {

bool should_hide(const Application& app) {
  auto* storage = app.state().try_get<StorageState>();
  // Without storage there is no preference to read, which counts as hiding, like a failed read.
  if (storage == nullptr) return true;
  return storage->conn.with_lock([](SqliteConnection& conn) {
    auto prefs = load_prefs(conn);
    return !prefs || prefs->minimize_to_tray;
  });
}

}  // namespace

std::optional<Window> main_window(const Application& app) {
  return app.window(MAIN_WINDOW_LABEL);
}

void show_and_focus(const Window& window) {
  (void)window.show();
  (void)window.set_focus();
}

void on_main_window_event(const Application& app, WindowEvent& event) {
  if (event.kind() != WindowEventKind::CloseRequested) return;
  if (!should_hide(app)) return;
  // Cancelled before the lookup, so the close stays prevented even when no window is found.
  event.prevent_close();
  auto window = main_window(app);
  if (!window) return;
  log_info(APP_LOG_TARGET, "[velmoria:audio] Minimized to tray");
  (void)window->hide();
}

}  // namespace velmoria
