#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"
#include "shell/application_state.hpp"

namespace velmoria {
namespace {

using nlohmann::json;
using testing::AssetFiles;
using testing::AssetFixture;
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

  // Runs the page with `end_first_page` ending the first page's life; the run's status.
  int run(const std::function<void(Application&)>& end_first_page, int seconds = 30) {
    harness.extra["started"] = [this](InvokeMessage& message, Application&) {
      message.resolve(std::to_string(++starts));
      return true;
    };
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
    const int status = harness.run(*app, seconds);
    out = ::testing::internal::GetCapturedStdout();
    return status;
  }

  static WebKitWebView* web_view(Application& app) {
    return app.internal().windows.front()->web_view;
  }

  const AssetFixture assets{AssetFiles{{"/index.html", page_with_script(PAGE)}}};
  PageHarness harness;
  int starts = 0;
  std::string out;
};

TEST_F(WebProcessTest, AReloadedPageHearsEachEventOnce) {
  EXPECT_EQ(run([](Application& app) { webkit_web_view_reload(web_view(app)); }), 0) << out;
  EXPECT_EQ(starts, 2);
  // The first page's listeners are gone with it: its handler ids would reach the new page.
  EXPECT_EQ(harness.reports, std::vector<json>{json::array({1})});
}

}  // namespace
}  // namespace velmoria
