/*
 * Drives the sign-in commands as their caller would, with a real HTTP request in the place of the
 * browser. A poll answers in three ways: an error, an empty value while there is no token to hand
 * over, or the token itself. The state counts as running from a start until a stop, whatever its
 * thread does meanwhile.
 */
#include "commands/auth_commands.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "support/http_client.hpp"

namespace velmoria {
namespace {

using namespace std::chrono_literals;

std::string callback(const std::string& token, const std::string& state) {
  return "GET /callback?token=" + token + "&state=" + state + " HTTP/1.1\r\n\r\n";
}

TEST(AuthCommands, HandsTheTokenOverOnceAndRefusesASecondStart) {
  AuthServerState server;
  EXPECT_EQ(poll_auth_server(server).error(), "No auth server running");

  auto port = start_auth_server(server, "f00d");
  ASSERT_TRUE(port.has_value()) << port.error();
  EXPECT_EQ(start_auth_server(server, "other").error(), "Auth server already running");
  EXPECT_EQ(poll_auth_server(server).value(), std::nullopt);

  ASSERT_TRUE(testing::http_exchange(*port, callback("the.jwt", "f00d")).has_value());
  EXPECT_EQ(poll_auth_server(server).value(), "the.jwt");
  // The poll above took the token out of the state, so this one finds none, though the server
  // still counts as running.
  EXPECT_EQ(poll_auth_server(server).value(), std::nullopt);
  // Still counts as running after its thread has ended.
  EXPECT_EQ(start_auth_server(server, "again").error(), "Auth server already running");

  stop_auth_server(server);
  EXPECT_EQ(poll_auth_server(server).error(), "No auth server running");
  // A stop with nothing running is allowed and doesn't prevent the next start.
  stop_auth_server(server);

  auto second = start_auth_server(server, "");
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*second, 0);
  ASSERT_TRUE(testing::http_exchange(*second, callback("t2", "")).has_value());
  EXPECT_EQ(poll_auth_server(server).value(), "t2");
  stop_auth_server(server);
}

TEST(AuthCommands, TimedOutServerReportsItsErrorAtEveryPoll) {
  AuthServerState server;
  ASSERT_TRUE(start_auth_server(server, "s", {.lifetime = 200ms, .idle_sleep = 20ms}).has_value());
  // Until the lifetime of 200 ms is over, polls succeed with an empty value. The ten-second bound
  // keeps the loop from hanging if the error never comes.
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (poll_auth_server(server).has_value() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(poll_auth_server(server).error(), "Sign-in timed out. Please try again.");
  // Unlike the token, the error isn't used up by a poll; it stays until the stop.
  EXPECT_EQ(poll_auth_server(server).error(), "Sign-in timed out. Please try again.");
  stop_auth_server(server);
  EXPECT_EQ(poll_auth_server(server).error(), "No auth server running");
}

TEST(AuthCommands, DesktopTokenIsKeptAndCleared) {
  DesktopAuthState auth;
  set_desktop_auth(auth, "one");
  set_desktop_auth(auth, "two");
  EXPECT_EQ(auth.token.get(), "two");
  clear_desktop_auth(auth);
  // Clearing a token that is already gone is allowed and leaves the state empty.
  clear_desktop_auth(auth);
  EXPECT_EQ(auth.token.get(), std::nullopt);
}

}  // namespace
}  // namespace velmoria
