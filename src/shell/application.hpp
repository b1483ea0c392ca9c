#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/invoke.hpp"
#include "core/result.hpp"
#include "core/state_registry.hpp"
#include "shell/app_context.hpp"
#include "shell/plugin.hpp"
#include "shell/window.hpp"

namespace velmoria {

struct ApplicationState;
class InstanceClaim;

enum class RunEvent { Ready, Exit };

// A handle of the built application; copies refer to the same one. Use it on the main thread.
class Application {
 public:
  explicit Application(std::shared_ptr<ApplicationState> state) : state_(std::move(state)) {}

  // Runs the event loop: when it is ready the configured windows are created, then the setup
  // routine runs once. Returns the exit status when the loop ends, by exit() or when the last
  // window has been destroyed (status 0). A failed setup ends the loop with status 1, and so does
  // a window's web process that dies three times within a minute.
  int run(std::function<void(Application&, RunEvent)> on_event);
  // Ends the event loop with this status.
  void exit(int status);

  StateRegistry& state() const;
  const AppContext& context() const;
  std::optional<Window> window(std::string_view label) const;
  std::vector<Window> windows() const;

  // Sends an event (payload as JSON text) to every listener of every window, or to the listeners
  // of one window. Fails on a payload that is not JSON.
  Result<void> emit(std::string_view event, std::string_view payload_json) const;
  Result<void> emit_to(std::string_view window_label, std::string_view event,
                       std::string_view payload_json) const;

  // From the identifier: data root / identifier, and that / "logs".
  std::filesystem::path data_dir() const;
  std::filesystem::path log_dir() const;

  // Opaque outside the shell: for weak references, and for the shell's own files.
  const std::shared_ptr<ApplicationState>& shared_state() const { return state_; }

 private:
  std::shared_ptr<ApplicationState> state_;
};

// A handle that does not keep the application alive, for callbacks that the application itself
// owns (window handlers, tray signals): holding an Application there would keep it forever.
class WeakApplication {
 public:
  explicit WeakApplication(const Application& app) : state_(app.shared_state()) {}
  std::optional<Application> lock() const {
    auto state = state_.lock();
    if (!state) return std::nullopt;
    return Application(std::move(state));
  }

 private:
  std::weak_ptr<ApplicationState> state_;
};

// The event callback that does nothing.
void ignore_run_event(Application& app, RunEvent event);

// An opaque colour, 8 bits a channel.
struct RgbColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

using SetupRoutine = std::function<Result<void>(Application&)>;
// The application's own commands; returns false for a name it does not know, without answering.
using InvokeHandler = std::function<bool(InvokeMessage, StateRegistry&)>;

class ApplicationBuilder {
 public:
  // Plug-ins start in the order they were registered.
  ApplicationBuilder& plugin(Plugin plugin);
  ApplicationBuilder& setup(SetupRoutine routine);
  ApplicationBuilder& invoke_handler(InvokeHandler handler);
  // Keeps the claim for the application's life. Once setup has run, each later start that
  // deferred to this one calls `on_activate` on the main thread.
  ApplicationBuilder& single_instance(std::shared_ptr<InstanceClaim> claim,
                                      std::function<void(Application&)> on_activate);
  // Every window and its web view show this colour until the page paints its own; without it
  // they show GTK's theme, which a dark page would follow with a flash.
  ApplicationBuilder& background_color(RgbColor color);
  // GPU compositing for the web views, off unless enabled: without a GPU it runs on software
  // GL, which costs a small local page far more than it saves.
  ApplicationBuilder& hardware_acceleration(bool enabled);
  // Initialises GTK, starts the plug-ins and prepares the web context; windows come with run().
  Result<Application> build(AppContext context);

 private:
  std::vector<Plugin> plugins_;
  SetupRoutine setup_;
  InvokeHandler invoke_handler_;
  std::shared_ptr<InstanceClaim> instance_claim_;
  std::function<void(Application&)> on_activate_;
  std::optional<RgbColor> background_color_;
  bool hardware_acceleration_ = false;
};

}  // namespace velmoria
