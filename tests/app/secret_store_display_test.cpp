#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.hpp"
#include "commands/invoke_handler.hpp"
#include "config/build_context.hpp"
#include "fixture/asset_fixture.hpp"
#include "page_reports.hpp"
#include "support/alsa_test_device.hpp"
#include "support/scoped_env.hpp"
#include "support/slow_secret_service.hpp"
#include "support/temp_dir.hpp"
#include "tray_desktop.hpp"
#include "tray_driver.hpp"

namespace velmoria {
namespace {

// Asks for the stored token at once; on the tray's `navigate` it asks for the status. Each
// answer is reported back.
constexpr const char* PAGE_SCRIPT = R"JS(
const shell = window.__SHELL__;
const report = (text) => shell.invoke("report", { text });
shell.listen("navigate", () => shell.invoke("get_status", {})
    .then((status) => report("status " + status.transport_state)))
  .then(() => {
    shell.invoke("secret_store_get", {}).then((token) => report("token " + token),
                                                (error) => report("token failed " + error));
    return report("asked");
  });
)JS";

// The whole program in this process (its plug-ins, setup, states, tray and commands) with a
// page of the test's own, a tray host, and a keyring that keeps the page's lookup waiting.
class SecretStoreWait : public ::testing::Test {
 protected:
  SecretStoreWait()
      : data_home_("XDG_DATA_HOME", (dirs_.path() / "data").string()),
        config_home_("XDG_CONFIG_HOME", (dirs_.path() / "config").string()),
        page_({{"/index.html",
                "<!doctype html><html><head><meta charset=\"utf-8\"><title>t</title>"
                "<script src=\"/app.js\"></script></head><body></body></html>"},
               {"/app.js", PAGE_SCRIPT}},
              {}, {{"/index.html", {}}}) {}

  Application build() {
    auto context = build_context(page_.table());
    EXPECT_TRUE(context) << context.error();
    ApplicationBuilder builder = application_builder();
    builder.invoke_handler([this](InvokeMessage message, StateRegistry& states) {
      if (message.command != "report") return invoke_handler(std::move(message), states);
      reports_.add(std::get<nlohmann::json>(message.payload).at("text").get<std::string>());
      message.resolve("null");
      return true;
    });
    auto app = builder.build(std::move(*context));
    EXPECT_TRUE(app) << app.error();
    return *app;
  }

  testing::TrayDesktop desktop_;
  testing::AlsaTestDevice alsa_;
  testing::TempDir dirs_;
  testing::ScopedEnv data_home_, config_home_;
  testing::SlowSecretService keyring_{desktop_.bus_address(), "stored.jwt.token"};
  testing::AssetFixture page_;
  testing::PageReports reports_;
};

TEST_F(SecretStoreWait, WindowAndTrayAnswerWhileTheKeyringWaits) {
  Application app = build();
  const auto drive = [&](testing::DbusMenuClient& menu) {
    ASSERT_EQ(reports_.wait_for(1), std::vector<std::string>{"asked"});
    ASSERT_TRUE(keyring_.wait_for_held_reply()) << "the lookup never reached the keyring";

    // While the keyring holds its answer, the tray answers, and its Settings item reaches the
    // page, whose status call is answered.
    const testing::MenuNode root = menu.layout();
    menu.click(testing::id_of(root, "⚙ Settings..."));
    EXPECT_EQ(reports_.wait_for(2), (std::vector<std::string>{"asked", "status idle"}));

    keyring_.release();
    EXPECT_EQ(reports_.wait_for(3),
              (std::vector<std::string>{"asked", "status idle", "token stored.jwt.token"}));
    menu.click(testing::id_of(root, "Quit Velmoria"));
  };
  EXPECT_EQ(testing::run_driven_by_tray(app, desktop_, drive, [&] { keyring_.release(); }), 0);
}

}  // namespace
}  // namespace velmoria
