/*
 * Builds whole applications from a builder, a test context and a few page assets, runs most of
 * them, and compares what the window, the page, the disk or the log shows afterwards. Where a page
 * script takes part, PageHarness supplies the command handler: the script gathers the answers to
 * its calls, reports them once and then finishes, which ends the run, and only then does the
 * native side look at the reports. Tests that depend on directories point XDG_DATA_HOME elsewhere
 * before they build.
 */
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"
#include "shell/plugins.hpp"
#include "support/recording_opener.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

using nlohmann::json;
using testing::AssetFiles;
using testing::AssetFixture;
using ::testing::HasSubstr;
using testing::page_with_script;
using testing::PageHarness;
using testing::ScopedEnv;
using ::testing::StartsWith;
using testing::TempDir;

class ApplicationTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the display is chosen before any builder can create a window.
  void SetUp() override { testing::use_test_display(); }
};

TEST_F(ApplicationTest, SetupFindsTheHiddenWindowAndACloseCanBePrevented) {
  const AssetFixture assets(AssetFiles{{"/index.html", "<p>page</p>"}});
  WindowConfig config;
  // Starting hidden gives the first is_visible check in setup something to prove; show() then has
  // a real change to make.
  config.visible = false;
  std::vector<std::string> happenings;
  // Setup runs inside run(), not inside build(), so happenings, which it holds by reference, has
  // to outlive the run.
  auto built = ApplicationBuilder()
                   .setup([&](Application& app) -> Result<void> {
                     happenings.push_back("setup");
                     EXPECT_TRUE(app.state().manage(std::make_shared<int>(1)));
                     // The state holds one value per type: a second int is refused and the first,
                     // 1, stays in place.
                     EXPECT_FALSE(app.state().manage(std::make_shared<int>(2)));
                     EXPECT_EQ(*app.state().try_get<int>(), 1);

                     auto window = app.window("main");
                     EXPECT_TRUE(window);
                     // EXPECT_TRUE only records a failure and goes on, so this return keeps the
                     // lines below from using a window that was not found.
                     if (!window) return failure("no main window");
                     EXPECT_EQ(window->label(), "main");
                     EXPECT_EQ(window->is_visible(), false);
                     EXPECT_TRUE(window->show());
                     EXPECT_EQ(window->is_visible(), true);
                     EXPECT_TRUE(window->set_focus());
                     EXPECT_TRUE(window->hide());
                     EXPECT_EQ(window->is_visible(), false);

                     // The event handler holds this counter by reference, so both closes have to
                     // happen before setup returns.
                     int close_requests = 0;
                     window->on_window_event([&](WindowEvent& event) {
                       if (event.kind() == WindowEventKind::CloseRequested) {
                         happenings.push_back("close requested");
                         // Only the first request is prevented. The counter goes to 1 and the
                         // window stays; at the second close it goes to 2, nothing objects, and
                         // Destroyed follows.
                         if (++close_requests == 1) event.prevent_close();
                       } else if (event.kind() == WindowEventKind::Destroyed) {
                         happenings.push_back("destroyed");
                       }
                     });
                     // A prevented close still counts as a success; whether the window survived
                     // shows only in the lookup that follows.
                     EXPECT_TRUE(window->close());
                     EXPECT_TRUE(app.window("main"));
                     EXPECT_TRUE(window->close());
                     // The lookup fails straight after close() returns, so the window leaves the
                     // application's list without waiting for the main loop.
                     EXPECT_FALSE(app.window("main"));
                     // The handle outlives its window: a call through it fails with a text that
                     // names the label.
                     EXPECT_EQ(window->show().error(), "window `main` is closed");
                     return {};
                   })
                   .build(testing::test_context(assets, {config}));
  ASSERT_TRUE(built) << built.error();
  Application app = *built;
  // The last window is gone, so the loop ends by itself with status 0.
  EXPECT_EQ(app.run([&](Application&, RunEvent event) {
    // Each event other than Ready is noted as "exit", so an unexpected extra event would appear as
    // a further entry and fail the comparison below.
    happenings.push_back(event == RunEvent::Ready ? "ready" : "exit");
  }),
            0);
  // Two close requests but one "destroyed" show that the first was stopped. "ready" comes after
  // all of setup's entries, even though no window is left by then.
  EXPECT_EQ(happenings, (std::vector<std::string>{"setup", "close requested", "close requested",
                                                  "destroyed", "ready", "exit"}));
}

TEST_F(ApplicationTest, DirectoriesComeFromTheIdentifier) {
  TempDir dir;
  // Set before the build, so that the application finds its directories under the temporary one.
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
  const AssetFixture assets(AssetFiles{{"/index.html", "<p>page</p>"}});
  auto app = ApplicationBuilder().build(testing::test_context(assets));
  ASSERT_TRUE(app);
  // The identifier is one directory below XDG_DATA_HOME: for /tmp/a the data go to
  // /tmp/a/org.example.shelltest and the logs to the "logs" directory inside it.
  EXPECT_EQ(app->data_dir(), dir.path() / "org.example.shelltest");
  EXPECT_EQ(app->log_dir(), dir.path() / "org.example.shelltest" / "logs");
}

TEST_F(ApplicationTest, WindowCommandsDescribeTheConfiguredWindow) {
  // Each answer arrives as {"ok": value} or {"err": text}, so a refused command becomes data to
  // compare and does not stop the script. The calls are awaited one by one; is_visible therefore
  // sees the effect of the hide or show just before it.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  await sleep(200);
  const results = {};
  for (const name of ["title", "inner_size", "scale_factor", "get_all_windows", "is_resizable"]) {
    results[name] = await call("plugin:window|" + name, {});
  }
  results.webviews = await call("plugin:webview|get_all_webviews", {});
  results.hide = await call("plugin:window|hide", {});
  results.hidden = await call("plugin:window|is_visible", {});
  results.show = await call("plugin:window|show", {});
  results.shown = await call("plugin:window|is_visible", {});
  results.identifier = await call("plugin:app|identifier", {});
  results.data = await call("plugin:path|resolve_directory", { directory: "AppData", path: "x.db" });
  results.unknown = await call("plugin:path|resolve_directory", { directory: "Nowhere" });
  results.resource = await call("plugin:resources|close", { rid: 3 });
  await report(results);
  await finish();
})();
)JS")}});
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
  WindowConfig config;
  config.title = "Configured";
  // The size lies above the minimum in both directions, 420 over 360 and 640 over 500, so the
  // minimum must not change what inner_size reports.
  config.width = 420;
  config.height = 640;
  config.min_width = 360;
  config.min_height = 500;
  config.center = true;
  PageHarness harness;
  auto app = ApplicationBuilder()
                 .invoke_handler(harness.handler())
                 .build(testing::test_context(assets, {config}));
  ASSERT_TRUE(app);
  EXPECT_EQ(harness.run(*app), 0);
  // An assertion that ends the test, because the next line takes the first report and would be out
  // of range without one.
  ASSERT_EQ(harness.reports.size(), 1u);
  const json& r = harness.reports[0];
  EXPECT_EQ(r["title"], json({{"ok", "Configured"}}));
  EXPECT_EQ(r["inner_size"], json({{"ok", {{"width", 420}, {"height", 640}}}}));
  EXPECT_EQ(r["scale_factor"], json({{"ok", 1}}));
  // The inner braces hold a single string, which the JSON library reads as an array of one label,
  // not as a plain string.
  EXPECT_EQ(r["get_all_windows"], json({{"ok", {"main"}}}));
  EXPECT_EQ(r["is_resizable"], json({{"ok", true}}));
  // Parsed from text because nested braces leave the library to choose between array and object,
  // while this must be an array holding one object.
  EXPECT_EQ(r["webviews"], json::parse(R"({"ok": [{"label": "main", "windowLabel": "main"}]})"));
  EXPECT_EQ(r["hidden"], json({{"ok", false}}));
  EXPECT_EQ(r["shown"], json({{"ok", true}}));
  EXPECT_EQ(r["identifier"], json({{"ok", "org.example.shelltest"}}));
  // AppData stands for the application's own data directory, the same one data_dir() returns, with
  // the given path joined to it.
  EXPECT_EQ(r["data"], json({{"ok", (dir.path() / "org.example.shelltest" / "x.db").string()}}));
  EXPECT_EQ(r["unknown"], json({{"err", "unknown directory `Nowhere`"}}));
  // The script never opened a resource, so no id can be known and closing one has to fail.
  EXPECT_EQ(r["resource"], json({{"err", "resource id 3 not found"}}));
}

TEST_F(ApplicationTest, CoreModulesRefuseMissingAndWrongArgumentsWithTheirTexts) {
  // Each call fails at a different step: a missing first or second argument, or a check after.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  const calls = [
    ["plugin:event|listen", {}],
    ["plugin:event|listen", { event: "ready" }],
    ["plugin:event|listen", { event: "not valid", handler: 1 }],
    ["plugin:event|unlisten", { event: "ready" }],
    ["plugin:event|emit", { event: "not valid" }],
    ["plugin:event|emit_to", { event: "ready" }],
    ["plugin:event|emit_to", { event: "ready", target: 7 }],
    ["plugin:app|register_listener", { event: "ready" }],
    ["plugin:app|remove_listener", { event: "ready" }],
    ["plugin:window|monitor_from_point", { x: 1 }],
    ["plugin:path|join", { paths: "a" }],
    ["plugin:path|resolve_directory", {}],
    ["plugin:path|dirname", { path: "a" }],
    ["plugin:shell|open", {}],
    ["plugin:shell|open", { path: "file:///etc/passwd" }],
  ];
  const results = [];
  for (const [command, args] of calls) results.push(await call(command, args));
  await report(results);
  await finish();
})();
)JS")}});
  PageHarness harness;
  // The shell plugin is added for the two "open" calls of the list; the other commands are
  // answered without any plugin.
  auto app = ApplicationBuilder()
                 .plugin(shell_plugin())
                 .invoke_handler(harness.handler())
                 .build(testing::test_context(assets));
  ASSERT_TRUE(app);
  EXPECT_EQ(harness.run(*app), 0);
  ASSERT_EQ(harness.reports.size(), 1u);
  // Matched to the script's calls by position, 15 of each, so a call added there needs its text at
  // the same place here. Neighbouring string literals join, so a forgotten comma would melt two
  // texts into one.
  const std::vector<std::string> expected = {
      "invalid args `event` for command `listen`: command listen missing required key event",
      "invalid args `handler` for command `listen`: command listen missing required key handler",
      "invalid event name `not valid`",
      "invalid args `eventId` for command `unlisten`: command unlisten missing required key "
      "eventId",
      "invalid event name `not valid`",
      "invalid args `target` for command `emit_to`: command emit_to missing required key target",
      "invalid args `target` for command `emit_to`: no window label",
      "invalid args `handler` for command `register_listener`: command register_listener missing "
      "required key handler",
      "invalid args `id` for command `remove_listener`: command remove_listener missing required "
      "key id",
      "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing "
      "required key y",
      "invalid args `paths` for command: expected a sequence",
      "invalid args `directory` for command `resolve_directory`: command resolve_directory "
      "missing required key directory",
      "path `a` has no parent",
      "invalid args `path` for command `open`: command open missing required key path",
      "Refused to open the address: only http, https, mailto and tel are opened",
  };
  json errors = json::array();
  // A call that unexpectedly succeeds has no "err" and becomes an empty string, which keeps the
  // later entries aligned and shows which call it was.
  for (const json& result : harness.reports[0]) errors.push_back(result.value("err", ""));
  EXPECT_EQ(errors, json(expected));
}

// Uses two kinds of storage, local storage and an indexed database. The promise settles on success
// and on error alike, so a database that cannot be opened does not hang the page.
TEST_F(ApplicationTest, WebsiteDataAndCachesStayInTheDataDirectory) {
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  localStorage.setItem("kept", "yes");
  await new Promise((done) => {
    const open = indexedDB.open("store", 1);
    open.onupgradeneeded = () => open.result.createObjectStore("rows");
    open.onsuccess = open.onerror = done;
  });
  await report(localStorage.getItem("kept"));
  await finish();
})();
)JS")}});
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
  // WebKit's own defaults would be named after the program, in GLib's user directories.
  const std::string program = g_get_prgname() == nullptr ? "" : g_get_prgname();
  // The process id keeps the name from matching a directory left behind by an earlier run, which
  // would fail the check for strays.
  const std::string unique = "velmoria-web-data-" + std::to_string(::getpid());
  // Has to come before the build, since default directories would take their name from the program
  // name in force when they are chosen.
  g_set_prgname(unique.c_str());
  PageHarness harness;
  auto app = ApplicationBuilder()
                 .invoke_handler(harness.handler())
                 .build(testing::test_context(assets, {WindowConfig{}}));
  ASSERT_TRUE(app);
  EXPECT_EQ(harness.run(*app), 0);
  // The name belongs to the whole process, so it is put back for the tests that follow.
  g_set_prgname(program.c_str());

  EXPECT_EQ(harness.reports, std::vector<json>{"yes"});
  const auto web = dir.path() / "org.example.shelltest" / "webkit";
  // Must hold before the next line, because is_empty throws for a path that does not exist.
  ASSERT_TRUE(std::filesystem::is_directory(web / "data"));
  EXPECT_FALSE(std::filesystem::is_empty(web / "data"));
  // A directory with the unique name in either place would mean that website data or caches went
  // to the defaults.
  for (const char* user_dir : {g_get_user_data_dir(), g_get_user_cache_dir()}) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user_dir) / unique)) << user_dir;
  }
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    entries.push_back(entry.path().filename().string());
  }
  // Compares the full listing, so anything written beside the application's directory fails too.
  // With one expected entry the order of the iteration does not matter.
  EXPECT_EQ(entries, std::vector<std::string>{"org.example.shelltest"});
}

TEST_F(ApplicationTest, StartUpFailuresAreReported) {
  const AssetFixture assets(AssetFiles{{"/index.html", "<p>page</p>"}});
  {
    // Directories cannot be created under /proc, not even by root, so the log plugin fails here
    // whoever runs the test. The braces end this setting before the second build.
    ScopedEnv xdg("XDG_DATA_HOME", "/proc/no-such-dir");
    auto app = ApplicationBuilder().plugin(log_plugin()).build(testing::test_context(assets));
    ASSERT_FALSE(app);
    // A plugin's failure already stops build(), and the error names the plugin ahead of the cause.
    EXPECT_THAT(app.error(),
                StartsWith("plugin log failed to start: Failed to create log directory"));
  }
  auto app = ApplicationBuilder()
                 .setup([](Application&) -> Result<void> { return failure("no database"); })
                 .build(testing::test_context(assets));
  // A failing setup does not stop the build, as setup has not run yet; it shows in run(), as
  // status 1 and a line on stderr.
  ASSERT_TRUE(app);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(app->run(ignore_run_event), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("error while running application: no database\n"));
}

TEST_F(ApplicationTest, GlibRecordsReachBothLogOutputs) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", dir.path().string());
  const AssetFixture assets(AssetFiles{{"/index.html", "<p>page</p>"}});
  // Never run: once the build has started the plugin, GLib's records are already being taken over.
  auto app = ApplicationBuilder().plugin(log_plugin()).build(testing::test_context(assets));
  ASSERT_TRUE(app) << app.error();
  ::testing::internal::CaptureStdout();
  // The text goes through "%s" because g_log takes a printf format. Capturing began after the
  // build, so start-up output stays out of it.
  g_log("Gtk", G_LOG_LEVEL_WARNING, "%s", "a warning from the toolkit");
  g_log("WebKit", G_LOG_LEVEL_DEBUG, "%s", "a debug line from the web view");
  g_log(nullptr, G_LOG_LEVEL_MESSAGE, "%s", "a message without a domain");
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Read while the application is still alive, so each record has to reach the file when it is
  // logged, not at exit.
  const std::string file =
      testing::read_file(dir.path() / "org.example.shelltest" / "logs" / "ShellTest.log");
  // Covers the mapping of levels, WARNING to WARN, DEBUG to DEBUG and MESSAGE to INFO, and the
  // name "glib" that takes the place of a null domain.
  for (const std::string& line : {std::string("[Gtk][WARN] a warning from the toolkit\n"),
                                  std::string("[WebKit][DEBUG] a debug line from the web view\n"),
                                  std::string("[glib][INFO] a message without a domain\n")}) {
    EXPECT_THAT(out, HasSubstr(line));
    EXPECT_THAT(file, HasSubstr(line));
  }
}

TEST_F(ApplicationTest, OnlyWebMailAndPhoneAddressesReachTheOpener) {
  // Declared ahead of the application and kept to the end, as its records are read only after the
  // run.
  const testing::RecordingOpener opener;

  // Tries both ways out of the page: the open command, and links clicked with and without a
  // target. The pause gives the clicks time to act before location.href is read.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  const results = [];
  for (const path of ["/etc/passwd", "file:///etc/passwd", "velmoria://auth?token=x",
                      "javascript:alert(1)", "https://example.org/opened"]) {
    results.push(await call("plugin:shell|open", { path }));
  }
  for (const [href, target] of [["https://example.org/followed", ""],
                                ["https://example.org/blank", "_blank"]]) {
    const link = document.createElement("a");
    link.href = href;
    link.target = target;
    document.body.append(link);
    link.click();
  }
  await sleep(300);
  results.push(location.href);
  await report(results);
  await finish();
})();
)JS")}});
  PageHarness harness;
  auto app = ApplicationBuilder()
                 .invoke_handler(harness.handler())
                 .plugin(shell_plugin())
                 .build(testing::test_context(assets));
  ASSERT_TRUE(app);
  EXPECT_EQ(harness.run(*app), 0);

  const json refused = {
      {"err", "Refused to open the address: only http, https, mailto and tel are opened"}};
  ASSERT_EQ(harness.reports.size(), 1u);
  // Four refusals, then one success with a null value. The last entry is the page's own address:
  // following a link must not have moved the window away from it.
  EXPECT_EQ(
      harness.reports[0],
      json({refused, refused, refused, refused, {{"ok", nullptr}}, "app://localhost/index.html"}));
  // Each opener runs on its own, so their records may come in any order: one argument each.
  std::vector<std::string> lines;
  // Three addresses get through, one by command and two by link, and each leaves two lines, its
  // argument count and the address: 3 x 2 = 6. Sorting puts the three "1" lines first.
  std::istringstream text(opener.recorded(6));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "1", "1", "https://example.org/blank",
                                             "https://example.org/followed",
                                             "https://example.org/opened"}));
}

}  // namespace
}  // namespace velmoria
