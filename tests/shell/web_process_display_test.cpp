#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"
#include "support/child_processes.hpp"

namespace velmoria {
namespace {

using nlohmann::json;
using testing::AssetFiles;
using testing::AssetFixture;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::page_with_script;
using testing::PageHarness;

// Each start of the page tells the native side ("started", answered with the count of starts so
// far) and listens for "ping" and then "done". From the second start on it asks for both events
// and reports the pings it got once "done" has come: events of one emit arrive in order.
constexpr const char* PAGE = R"JS(
(async () => {
  const starts = await shell.invoke("started", {});
  const pings = [];
  let done;
  const doneCame = new Promise((resolve) => { done = resolve; });
  await shell.listen("ping", (e) => pings.push(e.payload));
  await shell.listen("done", () => done());
  if (starts === 1) {
    await shell.invoke("end_first_page", {});
    return;
  }
  await shell.invoke("send_events", {});
  await doneCame;
  await report(pings);
  await finish();
})();
)JS";

class WebProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::use_test_display(); }

  // Runs the page with `end_first_page` ending the first page's life; the run's status. A test
  // may answer "started" itself.
  int run(const std::function<void(Application&)>& end_first_page) {
    harness.extra.try_emplace("started", [this](InvokeMessage& message, Application&) {
      message.resolve(std::to_string(++starts));
      return true;
    });
    harness.extra["end_first_page"] = [end_first_page](InvokeMessage& message, Application& app) {
      message.resolve("null");
      end_first_page(app);
      return true;
    };
    harness.extra["send_events"] = [](InvokeMessage& message, Application& app) {
      EXPECT_TRUE(app.emit("ping", "1"));
      EXPECT_TRUE(app.emit("done", "null"));
      message.resolve("null");
      return true;
    };
    auto app =
        ApplicationBuilder().invoke_handler(harness.handler()).build(testing::test_context(assets));
    EXPECT_TRUE(app) << (app ? "" : app.error());
    if (!app) return -1;
    ::testing::internal::CaptureStdout();
    const int status = harness.run(*app);
    out = ::testing::internal::GetCapturedStdout();
    return status;
  }

  static WebKitWebView* web_view(Application& app) { return app.windows().front().web_view(); }

  const AssetFixture assets{AssetFiles{{"/index.html", page_with_script(PAGE)}}};
  PageHarness harness;
  int starts = 0;
  std::string out;
};

TEST_F(WebProcessTest, ThePageStartsAgainAndHearsEachEventOnceWhetherReloadedOrItsProcessKilled) {
  struct Case {
    const char* name;
    std::function<void(Application&)> end;
    bool warned;
  };
  const Case cases[] = {
      {"reloaded", [](Application& app) { webkit_web_view_reload(web_view(app)); }, false},
      {"killed", [](Application&) { EXPECT_GE(testing::kill_web_processes(::getpid()), 1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    starts = 0;
    harness.reports.clear();
    EXPECT_EQ(run(c.end), 0) << out;
    EXPECT_EQ(starts, 2);
    // The first page's listeners are gone with it: its handler ids would reach the new page.
    EXPECT_EQ(harness.reports, std::vector<json>{json::array({1})});
    const std::string warning =
        "[shell::window][WARN] web process of window `main` crashed; loading its start page "
        "again\n";
    if (c.warned) {
      EXPECT_THAT(out, HasSubstr(warning));
    } else {
      EXPECT_THAT(out, Not(HasSubstr("web process")));
    }
  }
}

TEST_F(WebProcessTest, AProcessThatDiesAtEveryStartEndsTheRunWithAFailure) {
  harness.extra["started"] = [this](InvokeMessage& message, Application&) {
    message.resolve(std::to_string(++starts));
    EXPECT_GE(testing::kill_web_processes(::getpid()), 1);
    return true;
  };
  EXPECT_EQ(run([](Application&) {}), 1) << out;
  EXPECT_EQ(starts, 3);
  const std::string warning =
      "[shell::window][WARN] web process of window `main` crashed; loading its start page again\n";
  const auto first = out.find(warning);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(warning, first + 1), std::string::npos) << out;
  EXPECT_THAT(out, HasSubstr("[shell::window][ERROR] web process of window `main` ended 3 times "
                             "within 60 s (last: crashed); giving up\n"));
}

// What the test's own handler of the signal saw; it runs after the shell's.
struct SeenEnd {
  Application* app = nullptr;
  std::optional<WebKitWebProcessTerminationReason> reason;
  bool loading = false;
};

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* seen = static_cast<SeenEnd*>(data);
  seen->reason = reason;
  seen->loading = webkit_web_view_is_loading(view) != FALSE;
  seen->app->exit(0);
}

TEST_F(WebProcessTest, AnEndOnRequestIsLeftAlone) {
  SeenEnd seen;
  EXPECT_EQ(run([&](Application& app) {
              seen.app = &app;
              g_signal_connect(web_view(app), "web-process-terminated", G_CALLBACK(on_terminated),
                               &seen);
              webkit_web_view_terminate_web_process(web_view(app));
            }),
            0);
  EXPECT_EQ(seen.reason, WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
  EXPECT_FALSE(seen.loading);
  EXPECT_EQ(starts, 1);
  EXPECT_THAT(out, HasSubstr("[shell::window][INFO] web process of window `main` was ended on "
                             "request\n"));
}

}  // namespace
}  // namespace velmoria
