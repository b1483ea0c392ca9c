#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <thread>

#include "dbusmenu_client.hpp"
#include "main_thread.hpp"
#include "shell/application.hpp"
#include "tray_desktop.hpp"

namespace velmoria::testing {

// Runs `app` while a thread drives its tray: `drive` gets a client of the menu the indicator
// registers with the desktop's host, and ends the run itself (with the menu's Quit item, say).
// Checks in `drive` report as anywhere in a test; a failed one or an exception ends the run with
// status 1, after `on_failure` has freed whatever would keep the application from ending. The
// run's exit status.
inline int run_driven_by_tray(
    Application& app, TrayDesktop& desktop, const std::function<void(DbusMenuClient&)>& drive,
    const std::function<void()>& on_failure = [] {}) {
  // The checks run in a function of their own, so a failed assertion still ends the run below.
  const auto checks = [&] {
    try {
      auto item = desktop.watcher().wait_for_item();
      ASSERT_TRUE(item) << "the indicator never registered";
      DbusMenuClient menu(desktop.bus_address(), *item);
      drive(menu);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
  };
  std::thread driver([&] {
    checks();
    if (::testing::Test::HasFailure()) {
      on_failure();
      on_main_thread([&] { app.exit(1); });
    }
  });
  const int status = app.run(ignore_run_event);
  driver.join();
  return status;
}

}  // namespace velmoria::testing
