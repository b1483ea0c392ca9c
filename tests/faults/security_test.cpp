#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "auth_server/auth_states.hpp"
#include "commands/command_call.hpp"
#include "core/log.hpp"
#include "fault_support.hpp"
#include "shell/application.hpp"
#include "shell/plugins.hpp"
#include "support/http_client.hpp"
#include "support/recording_opener.hpp"
#include "support/scoped_env.hpp"

namespace velmoria::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

CallOutcome shell_open(const std::string& address) {
  auto outcome = std::make_shared<CallOutcome>();
  InvokeMessage message;
  message.command = "plugin:shell|open";
  message.payload = json{{"path", address}};
  message.window_label = "main";
  message.resolve = [outcome](const std::string& value) { outcome->resolved = value; };
  message.reject = [outcome](const json& error) { outcome->rejected = error; };
  // The shell plug-in needs nothing of the application for this command.
  Application app(nullptr);
  outcome->handled = shell_plugin().invoke("open", message, app);
  return *outcome;
}

TEST(Security, ShellOpenStartsNothingForFilesOrOtherSchemes) {
  RecordingOpener opener;
  const TempDir scratch;
  const auto marker = scratch.path() / "ran";
  for (const std::string address :
       {"/etc/passwd", "file:///etc/passwd", "FILE:///etc/passwd", "~/.ssh/id_rsa", "./velmoria.db",
        "ftp://example.org/x", "javascript:alert(1)", "data:text/html,<b>x", "smb://host/share",
        "velmoria://auth?token=x", "vscode://file/etc/passwd", "--help", "-e",
        " https://example.org", "https://example.org/ x", "https:example.org", "https://", "mailto",
        ""}) {
    const CallOutcome outcome = shell_open(address);
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(outcome.error(),
              "Refused to open the address: only http, https, mailto and tel are opened")
        << address;
  }
  // A web address is handed over as one argument, never through a shell that would run it.
  const std::string web = "https://example.org/a;touch${IFS}" + marker.string() + "&b=$(id)";
  EXPECT_EQ(shell_open(web).value(), "null");
  EXPECT_EQ(opener.recorded(2), "1\n" + web + "\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Security, AFullSignInLeavesNoTokenOrStateInAnyLog) {
  const TempDir logs;
  ASSERT_TRUE(start_log_file(logs.path(), "Velmoria.log"));
  const std::filesystem::path diag_file = diag_data_dir() / "velmoria-diag.log";
  const std::string state = "5f1c0a9b7e2d4c3a8b6f0e1d2c3b4a59";
  const std::string token =
      "eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1c2VyXzQyIiwic2lkIjoic2Vzc18xIn0.c2lnbmF0dXJl";
  StateRegistry states;
  states.manage(std::make_shared<AuthServerState>());
  states.manage(std::make_shared<DesktopAuthState>());

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const CallOutcome started = call(states, "start_auth_server", {{"state", state}});
  const auto port = started.resolved ? json::parse(*started.resolved).get<std::uint16_t>() : 0;
  const auto reply =
      http_exchange(port, "GET /callback?token=" + token + "&state=" + state + " HTTP/1.1\r\n\r\n");
  const CallOutcome polled = call(states, "poll_auth_server");
  const CallOutcome stored = call(states, "set_desktop_auth", {{"token", token}});
  const CallOutcome stopped = call(states, "stop_auth_server");
  const CallOutcome cleared = call(states, "clear_desktop_auth");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();

  ASSERT_TRUE(reply.has_value());
  EXPECT_NE(reply->find("{\"status\":\"ok\"}"), std::string::npos);
  EXPECT_EQ(polled.value(), json(token).dump());
  EXPECT_EQ(stored.value(), "null");
  EXPECT_EQ(stopped.value(), "null");
  EXPECT_EQ(cleared.value(), "null");

  const std::string log = read_file(logs.path() / "Velmoria.log");
  EXPECT_NE(log.find("token_len=" + std::to_string(token.size()) + " state=Some(\"5f1c0a9b\")"),
            std::string::npos)
      << log;
  const std::pair<const char*, std::string> outputs[] = {
      {"standard output", out},
      {"standard error", err},
      {"log file", log},
      {"diagnostic log", std::filesystem::exists(diag_file) ? read_file(diag_file) : ""}};
  for (const auto& [name, text] : outputs) {
    // Beyond the eight-byte state prefix of the callback line, nothing of either secret.
    EXPECT_EQ(text.find(token.substr(0, 8)), std::string::npos) << name;
    EXPECT_EQ(text.find(token.substr(token.size() - 8)), std::string::npos) << name;
    EXPECT_EQ(text.find(state.substr(8)), std::string::npos) << name;
    EXPECT_EQ(text.find(state.substr(0, 9)), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace velmoria::testing
