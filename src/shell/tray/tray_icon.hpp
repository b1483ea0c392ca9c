#pragma once

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "shell/app_context.hpp"
#include "shell/tray/menu.hpp"

namespace velmoria {

class Application;

enum class TrayIconEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };

// What the tray host reported about the icon. Which reports arrive depends on the backend: a
// status-notifier host opens the menu itself and reports no plain clicks; the status-icon
// fallback reports presses, releases and double clicks.
struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::Click;
  MouseButton button = MouseButton::Left;
  MouseButtonState button_state = MouseButtonState::Up;
  double x = 0.0;
  double y = 0.0;
};

// Plain functions: everything they need comes with the call. Both run on the main thread.
using TrayIconHandler = void (*)(Application& app, const TrayIconEvent& event);
using TrayMenuHandler = void (*)(Application& app, std::string_view item_id);

struct TrayIconSpec {
  WindowIcon icon;
  std::string tooltip;
  Menu menu;
  TrayIconHandler on_icon_event = nullptr;
  TrayMenuHandler on_menu_event = nullptr;
};

// Shows the icon through an application-indicator library loaded at run time (ayatana, else the
// original), or a GTK status icon where neither loads. The shell keeps the icon for the rest of
// the run. Succeeds also when no tray host is running (nothing is shown then).
Result<void> build_tray_icon(Application& app, TrayIconSpec spec);

}  // namespace velmoria
