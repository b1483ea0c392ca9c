/*
 * Builds the application and runs its GTK main loop. build() gathers the context and the builder's
 * settings in one shared ApplicationState, prepares the web context and starts the registered
 * plug-ins; the Application handles then work on that state. run() queues on_ready, which creates
 * the windows from inside the loop, calls setup, lets activations in and reports Ready. Once the
 * loop has ended, run() reports Exit and then tears down windows, listeners and tray icons. A
 * failed start comes back from build() as a Result, while a failure in on_ready becomes exit
 * status 1.
 */
#include "shell/application.hpp"

#include <cstdio>
#include <exception>

#include "core/hex_digit.hpp"
#include "shell/detail/application_state.hpp"
#include "shell/detail/core_modules.hpp"
#include "shell/detail/events.hpp"
#include "shell/detail/native_window.hpp"
#include "shell/detail/web_context.hpp"
#include "shell/paths.hpp"
#include "shell/random_nonce.hpp"
#include "shell/single_instance.hpp"

namespace velmoria {

namespace {

// Each of the two 64-bit numbers gives 16 digits, so a token has 32. The lowest four bits come
// first: a number whose low byte is 0x21 starts its half with "12". A failing random source fails
// the token rather than shortening it.
Result<std::string> hex_token() {
  std::string token;
  for (int part = 0; part < 2; ++part) {
    std::uint64_t value = TRY(random_nonce());
    for (int i = 0; i < 16; ++i, value >>= 4) token.push_back(HEX_DIGITS[value & 15]);
  }
  return token;
}

// Ends the loop but not the clean-up: run() still sends Exit, destroys the windows and then
// returns the status stored here.
void fail_setup(ApplicationState& app, const std::string& text) {
  std::fprintf(stderr, "error while running application: %s\n", text.c_str());
  app.exit_status = 1;
  gtk_main_quit();
}

// Activations wait for setup, so that they find the windows and the states in place.
void serve_activations(const std::shared_ptr<ApplicationState>& app) {
  if (!app->instance_claim) return;
  // The state owns the claim, so a callback holding the state strongly could keep both alive for
  // good.
  app->instance_claim->on_activate([weak = std::weak_ptr<ApplicationState>(app)] {
    const auto live = weak.lock();
    if (!live || !live->running || !live->on_activate) return;
    Application handle(live);
    live->on_activate(handle);
  });
}

// Each path returns G_SOURCE_REMOVE, so GLib calls this once per run() and then frees the weak
// pointer in `data`.
gboolean on_ready(gpointer data) {
  const auto app = static_cast<std::weak_ptr<ApplicationState>*>(data)->lock();
  if (!app || !app->running) return G_SOURCE_REMOVE;
  Application handle(app);
  // GLib calls this from C code, which an exception must not unwind through; one from window
  // creation, setup or the Ready callback becomes a failed start instead.
  try {
    for (const WindowConfig& config : app->context.config.windows) create_window(app, config);
    if (app->setup) {
      if (auto done = app->setup(handle); !done) {
        fail_setup(*app, done.error());
        return G_SOURCE_REMOVE;
      }
    }
    serve_activations(app);
    if (app->on_event) app->on_event(handle, RunEvent::Ready);
  } catch (const std::exception& error) {
    fail_setup(*app, error.what());
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

void ignore_run_event(Application&, RunEvent) {}

int Application::run(std::function<void(Application&, RunEvent)> on_event) {
  ApplicationState& app = *state_;
  app.on_event = std::move(on_event);
  app.running = true;
  app.exit_status = 0;
  // Queued before gtk_main() so that the start-up work runs inside the loop, where gtk_main_quit()
  // can end it. The source owns the heap copy of the weak pointer, and its destroy function
  // deletes it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT, on_ready, new std::weak_ptr<ApplicationState>(state_),
      [](gpointer data) { delete static_cast<std::weak_ptr<ApplicationState>*>(data); });
  gtk_main();
  app.running = false;
  try {
    // The windows are still listed during this callback. An exit() made in it stores its status
    // without quitting, as `running` is already false, and that status is the one returned below.
    if (app.on_event) app.on_event(*this, RunEvent::Exit);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "error while ending application: %s\n", error.what());
  }
  for (const auto& window : app.windows) destroy_window(*window);
  app.windows.clear();
  app.listeners.clear();
  // The program may end right after this returns; an icon sends what its tray host is owed first.
  app.tray_icons.clear();
  // Let the destroyed web views finish their clean-up before the loop is left for good.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return app.exit_status;
}

// gtk_main_quit() is valid only inside a running loop, hence the level check.
void Application::exit(int status) {
  state_->exit_status = status;
  if (state_->running && gtk_main_level() > 0) gtk_main_quit();
}

StateRegistry& Application::state() const {
  return state_->states;
}

const AppContext& Application::context() const {
  return state_->context;
}

// A destroyed window can remain in the list with a null GTK pointer, so a matching label alone is
// not enough.
std::optional<Window> Application::window(std::string_view label) const {
  for (const auto& window : state_->windows) {
    if (window->config.label == label && window->window != nullptr) return Window(window);
  }
  return std::nullopt;
}

std::vector<Window> Application::windows() const {
  std::vector<Window> live;
  for (const auto& window : state_->windows) {
    if (window->window != nullptr) live.emplace_back(window);
  }
  return live;
}

Result<void> Application::emit(std::string_view event, std::string_view payload_json) const {
  return deliver_event(*state_, std::nullopt, event, payload_json);
}

Result<void> Application::emit_to(std::string_view window_label, std::string_view event,
                                  std::string_view payload_json) const {
  return deliver_event(*state_, window_label, event, payload_json);
}

std::filesystem::path Application::data_dir() const {
  return app_data_dir(state_->context.config.identifier);
}

std::filesystem::path Application::log_dir() const {
  return app_log_dir(state_->context.config.identifier);
}

ApplicationBuilder& ApplicationBuilder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

ApplicationBuilder& ApplicationBuilder::setup(SetupRoutine routine) {
  setup_ = std::move(routine);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::invoke_handler(InvokeHandler handler) {
  invoke_handler_ = std::move(handler);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::single_instance(
    std::shared_ptr<InstanceClaim> claim, std::function<void(Application&)> on_activate) {
  instance_claim_ = std::move(claim);
  on_activate_ = std::move(on_activate);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::background_color(RgbColor color) {
  background_color_ = color;
  return *this;
}

ApplicationBuilder& ApplicationBuilder::hardware_acceleration(bool enabled) {
  hardware_acceleration_ = enabled;
  return *this;
}

Result<Application> ApplicationBuilder::build(AppContext context) {
  if (!gtk_init_check(nullptr, nullptr)) return failure("failed to initialise GTK: no display");
  auto state = std::make_shared<ApplicationState>();
  state->context = std::move(context);
  state->plugins = core_modules();
  // Copies, so the builder keeps its own list, which the start loop below walks; the core modules
  // in front are not started there.
  state->plugins.insert(state->plugins.end(), plugins_.begin(), plugins_.end());
  state->setup = setup_;
  state->invoke_handler = invoke_handler_;
  state->instance_claim = instance_claim_;
  state->on_activate = on_activate_;
  state->background_color = background_color_;
  state->hardware_acceleration = hardware_acceleration_;
  state->bridge_token = TRY(hex_token());
  state->web_context = web_context_in(app_data_dir(state->context.config.identifier));
  register_asset_scheme(state);

  Application app(state);
  for (const Plugin& plugin : plugins_) {
    if (!plugin.start) continue;
    const auto& settings = state->context.config.plugins;
    const auto found = settings.find(plugin.name);
    // A plug-in without an entry in the configuration receives JSON null as its settings.
    const nlohmann::json none;
    try {
      if (auto started = plugin.start(app, found == settings.end() ? none : found->second);
          !started) {
        return failure("plugin " + plugin.name + " failed to start: " + started.error());
      }
    } catch (const std::exception& error) {
      return failure("plugin " + plugin.name + " failed to start: " + error.what());
    }
  }
  return app;
}

}  // namespace velmoria
