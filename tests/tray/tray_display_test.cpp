/*
 * Tests the tray against a real X server and a private session bus. Two tests share a fixture
 * whose page reports each tray event back as a command, which `record_page_report` stores for the
 * driving thread to compare. The application runs on the test's own thread, while a second thread
 * clicks menu items or sends icon events and finally quits. The last test leaves out the tray host
 * and checks that the application still starts, quits and is released.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "config/build_context.hpp"
#include "fixture/asset_fixture.hpp"
#include "main_thread.hpp"
#include "page_reports.hpp"
#include "shell/application.hpp"
#include "support/dbus_session.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"
#include "tray/tray_handlers.hpp"
#include "tray/tray_menu.hpp"
#include "tray_desktop.hpp"
#include "tray_driver.hpp"

namespace velmoria {
namespace {

using testing::on_main_thread;

// The page listens to the tray's events and reports each one back as a command.
constexpr const char* PAGE_SCRIPT = R"JS(
const shell = window.__SHELL__;
Promise.all(["tray-toggle", "navigate", "discomfort-stop", "override-context"].map((name) =>
  shell.listen(name, (record) => shell.invoke("record", { event: name, payload: record.payload }))))
  .then(() => shell.invoke("ready", {}));
)JS";

// What the page reported, in order: "ready", or the event and its JSON payload.
testing::PageReports* reports = nullptr;

// Takes just the two commands the page script sends and returns false for others. A recorded event
// becomes its name, a space and the payload as JSON, so a string payload keeps its quotes, as in
// `navigate "/settings"`, and an empty one reads `tray-toggle null`.
bool record_page_report(InvokeMessage message, StateRegistry&) {
  if (message.command != "record" && message.command != "ready") return false;
  const auto* args = std::get_if<nlohmann::json>(&message.payload);
  reports->add(message.command == "ready"
                   ? std::string("ready")
                   : args->at("event").get<std::string>() + " " + args->at("payload").dump());
  // Answers the page's call, so the promise that `invoke` returned to it can settle.
  message.resolve("null");
  return true;
}

// Holds what a test with a tray host needs: the desktop, the page and its reports. A test keeps
// its `Application` as a local, so it is destroyed before these members.
class TrayTest : public ::testing::Test {
 protected:
  TrayTest()
      : page_({{"/index.html",
                "<!doctype html><html><head><meta charset=\"utf-8\"><title>t</title>"
                "<script src=\"/app.js\"></script></head><body></body></html>"},
               {"/app.js", PAGE_SCRIPT}},
              {}, {{"/index.html", {}}}) {
    // The command handler is a plain function without access to the fixture, so it finds the
    // current test's reports through this global.
    reports = &reports_;
  }
  ~TrayTest() override { reports = nullptr; }

  Application build() {
    auto context = build_context(page_.table());
    EXPECT_TRUE(context) << context.error();
    ApplicationBuilder builder;
    builder
        .setup([this](Application& app) {
          // The promise is kept after `create_tray` returns, so a thread waiting on it finds the
          // tray already set up. A promise can be kept once, so setup may run once per fixture.
          auto tray = create_tray(app);
          set_up_.set_value();
          return tray;
        })
        .invoke_handler(record_page_report);
    auto app = builder.build(std::move(*context));
    EXPECT_TRUE(app) << app.error();
    return *app;
  }

  static bool visible(Application& app) {
    // The window is queried on the main thread, and a query that fails counts as hidden.
    return on_main_thread([&] { return app.window("main")->is_visible().value_or(false); });
  }

  // Kept once setup has run: until then the window does not exist and the main context is not
  // yet owned by the loop, so main-thread calls would run on the calling thread.
  std::promise<void> set_up_;
  // Declared before the page and the reports, so the display and bus are up before them and go
  // after them.
  testing::TrayDesktop desktop_;
  testing::AssetFixture page_;
  testing::PageReports reports_;
};

TEST_F(TrayTest, MenuExportedOverDbusDrivesTheWindowAndThePage) {
  Application app = build();
  const auto drive = [&](testing::DbusMenuClient& menu) {
    const testing::MenuNode root = menu.layout();

    std::vector<std::string> top;
    for (const auto& node : root.children)
      top.push_back(node.type == "separator" ? "-" : node.label);
    EXPECT_EQ(
        top, (std::vector<std::string>{"Velmoria — Waiting...", "-", "▶ Play/Pause",
                                       "Override Context", "-", "⚠️ I feel unwell — Stop now",
                                       "-", "⚙ Settings...", "-", "Quit Velmoria"}));
    std::vector<std::string> overrides;
    // Guards the index below: entry 3 is the Override Context submenu, after the status line, a
    // separator and Play/Pause. If it fails, `drive` returns early and `run_driven_by_tray` ends
    // the run with status 1.
    ASSERT_EQ(root.children.size(), 10u);
    for (const auto& node : root.children[3].children) overrides.push_back(node.label);
    EXPECT_EQ(overrides,
              (std::vector<std::string>{"🧠 Focus (Beta 15 Hz)", "🌊 Relax (Alpha 10 Hz)",
                                        "🎨 Creative (Theta 6 Hz)", "🌙 Sleep (Delta 2 Hz)",
                                        "🔇 Meeting-safe (Pause)", "⏹ Turn Off"}));

    // The page sends "ready" once its four listeners are in place. Clicking earlier could emit an
    // event that nobody hears.
    ASSERT_EQ(reports_.wait_for(1).front(), "ready");
    // Items that leave the window hidden; the status line sends nothing at all.
    struct Click {
      std::string label;
      std::string report;
    };
    const std::vector<Click> hidden_clicks = {
        {"Velmoria — Waiting...", ""},
        {"⚠️ I feel unwell — Stop now", "discomfort-stop null"},
        {"🧠 Focus (Beta 15 Hz)", "override-context \"Focus\""},
        {"🌊 Relax (Alpha 10 Hz)", "override-context \"Relax\""},
        {"🎨 Creative (Theta 6 Hz)", "override-context \"Creative\""},
        {"🌙 Sleep (Delta 2 Hz)", "override-context \"Sleep\""},
        {"🔇 Meeting-safe (Pause)", "override-context \"Meeting\""},
        {"⏹ Turn Off", "override-context \"Off\""},
    };
    // Grows with each click and is compared whole, so order and earlier reports are checked again
    // every time.
    std::vector<std::string> expected = {"ready"};
    for (const auto& click : hidden_clicks) {
      menu.click(testing::id_of(root, click.label));
      if (!click.report.empty()) expected.push_back(click.report);
    }
    // Eight reports are due: "ready" and one for each of the seven clicks that name one. A stray
    // report from the status line, clicked first, would shift the list and fail the comparison.
    // Visibility is read only after the reports have arrived, when the clicks have taken effect.
    EXPECT_EQ(reports_.wait_for(expected.size()), expected);
    EXPECT_FALSE(visible(app));

    menu.click(testing::id_of(root, "▶ Play/Pause"));
    expected.push_back("tray-toggle null");
    EXPECT_EQ(reports_.wait_for(expected.size()), expected);
    EXPECT_TRUE(visible(app));
    // Play/Pause on a visible window keeps it visible and still tells the page.
    menu.click(testing::id_of(root, "▶ Play/Pause"));
    expected.push_back("tray-toggle null");
    EXPECT_EQ(reports_.wait_for(expected.size()), expected);
    EXPECT_TRUE(visible(app));

    // Hidden again so that the check after the Settings click shows that this item brings the
    // window back.
    on_main_thread([&] { (void)app.window("main")->hide(); });
    menu.click(testing::id_of(root, "⚙ Settings..."));
    expected.push_back("navigate \"/settings\"");
    EXPECT_EQ(reports_.wait_for(expected.size()), expected);
    EXPECT_TRUE(visible(app));

    // Ends the run with status 0, which lets `run_driven_by_tray` return and join this thread.
    menu.click(testing::id_of(root, "Quit Velmoria"));
  };
  EXPECT_EQ(testing::run_driven_by_tray(app, desktop_, drive), 0);
}

TEST_F(TrayTest, OnlyALeftButtonReleaseTogglesTheWindow) {
  Application app = build();
  // The future is taken while the lambda is being built, before the new thread starts.
  std::thread driver([&, set_up = set_up_.get_future()] {
    set_up.wait();
    // Delivers one icon event and returns whether the window is visible afterwards, so each check
    // below sees the effect of its own event.
    auto send = [&](TrayIconEventKind kind, MouseButton button, MouseButtonState state) {
      on_main_thread([&] { on_tray_icon_event(app, TrayIconEvent{kind, button, state, 1, 1}); });
      return visible(app);
    };
    using K = TrayIconEventKind;
    using B = MouseButton;
    using S = MouseButtonState;
    // The window starts hidden. A press, the other buttons, a double click and entering the icon
    // must each leave it so.
    EXPECT_FALSE(send(K::Click, B::Left, S::Down));
    EXPECT_FALSE(send(K::Click, B::Right, S::Up));
    EXPECT_FALSE(send(K::Click, B::Middle, S::Up));
    EXPECT_FALSE(send(K::DoubleClick, B::Left, S::Up));
    EXPECT_FALSE(send(K::Enter, B::Left, S::Up));
    // A left release shows the window, a move leaves it shown, and the next left release hides it.
    EXPECT_TRUE(send(K::Click, B::Left, S::Up));
    EXPECT_TRUE(send(K::Move, B::Left, S::Up));
    EXPECT_FALSE(send(K::Click, B::Left, S::Up));
    // Calls the menu handler directly with the Quit item's id, since this test has no menu client;
    // without it `run` below would not return.
    on_main_thread([&] { on_tray_menu_event(app, "quit"); });
  });
  EXPECT_EQ(app.run(ignore_run_event), 0);
  driver.join();
}

// With no status-notifier watcher on the bus there is nowhere to show the icon; start-up goes on.
TEST(TrayWithoutHost, BuildsAndQuits) {
  // Builds its surroundings by hand rather than through `TrayDesktop`, which would bring a watcher
  // with it.
  testing::Xvfb xvfb;
  testing::DbusSession bus;
  testing::TempDir runtime;
  testing::ScopedEnv display("DISPLAY", xvfb.display());
  testing::ScopedEnv bus_address("DBUS_SESSION_BUS_ADDRESS", bus.address());
  testing::ScopedEnv no_accessibility("NO_AT_BRIDGE", "1");
  testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.path().string());
  testing::AssetFixture page({{"/index.html", "<!doctype html><title>t</title>"}}, {},
                             {{"/index.html", {}}});
  auto context = build_context(page.table());
  ASSERT_TRUE(context) << context.error();
  ApplicationBuilder builder;
  builder.setup([](Application& app) -> Result<void> {
    TRY(create_tray(app));
    // Quits from within setup, so no driving thread is needed to end the run.
    on_tray_menu_event(app, "quit");
    return {};
  });
  // Declared outside the block so that it can be checked after `app` is gone. Being weak, it does
  // not itself keep the state alive.
  std::weak_ptr<ApplicationState> released;
  {
    auto app = builder.build(std::move(*context));
    ASSERT_TRUE(app) << app.error();
    EXPECT_EQ(app->run(ignore_run_event), 0);
    released = app->shared_state();
  }
  // The tray belongs to the application and reaches it weakly, so it does not keep it alive.
  EXPECT_TRUE(released.expired());
}

}  // namespace
}  // namespace velmoria
