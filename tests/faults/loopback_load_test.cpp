#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "auth_server/http_reply.hpp"
#include "commands/auth_commands.hpp"
#include "commands/command_call.hpp"
#include "core/unique_fd.hpp"
#include "fault_support.hpp"
#include "support/eventually.hpp"
#include "support/http_client.hpp"

namespace velmoria::testing {
namespace {

using namespace std::chrono_literals;

const std::string OK_REPLY = write_http_response(200, R"({"status":"ok"})");
const std::string STATE_MISMATCH = write_http_response(400, R"({"error":"state_mismatch"})");
const std::string MISSING_TOKEN = write_http_response(400, R"({"error":"missing_token"})");

std::string callback(const std::string& token, const std::string& state) {
  return "GET /callback?token=" + token + "&state=" + state + " HTTP/1.1\r\n\r\n";
}

// Requests a client might send by mistake or on purpose, and the reply each must get.
std::vector<std::pair<std::string, std::string>> malformed_requests() {
  std::mt19937 random(7);
  std::string noise(3000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  return {
      {"OPTIONS /callback HTTP/1.1\r\n\r\n", std::string(PREFLIGHT_REPLY)},
      {"get /callback?token=t&state=s HTTP/1.1\r\n\r\n", std::string(PREFLIGHT_REPLY)},
      {"GET /call", std::string(PREFLIGHT_REPLY)},
      {noise, std::string(PREFLIGHT_REPLY)},
      {"GET /callback?token=t&state=s", STATE_MISMATCH},
      {"GET /callback?token=t&state=%ZZ HTTP/1.1\r\n\r\n", STATE_MISMATCH},
      {"GET /callback?token=t&state=" + std::string(20000, 'x') + " HTTP/1.1\r\n\r\n",
       STATE_MISMATCH},
      {"GET /callback?token=&state=right HTTP/1.1\r\n\r\n", MISSING_TOKEN},
      {std::string("GET /callback?token=t&state=\0right HTTP/1.1\r\n\r\n", 46), STATE_MISMATCH},
      // Connects and closes without a word: no reply.
      {"", ""},
  };
}

TEST(LoopbackLoad, FiveHundredClientsAtOnceGetRightAnswersAndTheCallbackStillGetsThrough) {
  AuthServerState server;
  auto port = start_auth_server(server, "right");
  ASSERT_TRUE(port) << port.error();

  // Past the listen queue the system drops connection attempts and clients retry; a client whose
  // request then arrives later than the read wait gets no reply (how many depends on the
  // machine's load). None gets a wrong one.
  std::atomic<int> answered{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 500; ++i) {
    clients.emplace_back([&, i] {
      const auto reply = http_exchange(
          *port, i % 2 ? "GET /favicon.ico HTTP/1.1\r\n\r\n" : callback("t", "wrong"));
      if (!reply || reply->empty()) return;
      if (*reply == (i % 2 ? std::string(PREFLIGHT_REPLY) : STATE_MISMATCH)) {
        ++answered;
      } else {
        ++wrong;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(wrong.load(), 0);
  RecordProperty("answered", answered.load());

  EXPECT_EQ(http_exchange(*port, callback("the.token", "right")), OK_REPLY);
  EXPECT_EQ(poll_auth_server(server).value(), "the.token");
  EXPECT_TRUE(eventually([&] { return !port_accepts(*port); }));
  stop_auth_server(server);
}

TEST(LoopbackLoad, AStreamOfMalformedRequestsNeitherStopsNorProlongsTheServer) {
  AuthServerState server;
  const LoopbackLimits limits{.lifetime = 3s, .idle_sleep = 20ms, .read_wait = 200ms};
  const auto started = std::chrono::steady_clock::now();
  auto port = start_auth_server(server, "right", limits);
  ASSERT_TRUE(port) << port.error();

  const auto requests = malformed_requests();
  int rounds = 0;
  // Keeps the server busy with bad requests until it stops answering.
  for (bool serving = true; serving; ++rounds) {
    for (const auto& [request, expected] : requests) {
      const auto reply = http_exchange(*port, request);
      if (!reply) {
        serving = false;
        break;
      }
      if (std::chrono::steady_clock::now() - started < limits.lifetime - 500ms) {
        EXPECT_EQ(*reply, expected) << request.substr(0, 60);
      }
    }
  }
  const auto ended = std::chrono::steady_clock::now() - started;
  EXPECT_GT(rounds, 10);
  EXPECT_GE(ended, limits.lifetime);
  // At most one connection's read past the limit, and the accept pause.
  EXPECT_LT(ended, limits.lifetime + limits.read_wait + 1s);
  EXPECT_EQ(poll_auth_server(server).error(), "Sign-in timed out. Please try again.");
  stop_auth_server(server);
}

TEST(LoopbackLoad, TheCallbackIsAcceptedRightAfterAStreamOfMalformedRequests) {
  AuthServerState server;
  auto port = start_auth_server(server, "right", {.idle_sleep = 20ms, .read_wait = 200ms});
  ASSERT_TRUE(port) << port.error();
  for (int round = 0; round < 5; ++round) {
    for (const auto& [request, expected] : malformed_requests()) {
      ASSERT_EQ(http_exchange(*port, request), expected) << request.substr(0, 60);
    }
  }
  // A client that connects and says nothing holds the server for one read wait only.
  {
    UniqueFd silent(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(*port);
    ASSERT_EQ(connect(silent.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(http_exchange(*port, callback("the.token", "right")), OK_REPLY);
  }
  EXPECT_EQ(poll_auth_server(server).value(), "the.token");
  stop_auth_server(server);
}

TEST(LoopbackLoad, AThousandStartsAndStopsLeaveNoThreadOrSocket) {
  StateRegistry states;
  states.manage(std::make_shared<AuthServerState>());
  // One cycle first, so what the first server starts for good is not counted as left over.
  call(states, "start_auth_server", {{"state", "s"}});
  call(states, "stop_auth_server");
  std::this_thread::sleep_for(400ms);
  const std::size_t threads = thread_count();
  const std::size_t fds = open_fd_count();
  for (int cycle = 0; cycle < 1000; ++cycle) {
    const CallOutcome started = call(states, "start_auth_server", {{"state", "s"}});
    ASSERT_TRUE(started.resolved) << "cycle " << cycle << ": " << started.error();
    ASSERT_EQ(call(states, "stop_auth_server").value(), "null");
  }
  // Each stop joins its thread, which has closed its sockets.
  EXPECT_TRUE(eventually([&] { return thread_count() == threads; })) << thread_count();
  EXPECT_TRUE(eventually([&] { return open_fd_count() == fds; })) << open_fd_count();
}

// The threads a step adds to the process.
std::set<std::string> threads_added_by(const std::function<void()>& step) {
  const std::set<std::string> before = thread_ids();
  step();
  std::set<std::string> added;
  for (const std::string& id : thread_ids()) {
    if (!before.contains(id)) added.insert(id);
  }
  return added;
}

// Whether none of the threads is left. A joined thread leaves /proc a moment after the join.
bool all_ended(const std::set<std::string>& threads) {
  return eventually(
      [&] {
        const std::set<std::string> now = thread_ids();
        return std::none_of(threads.begin(), threads.end(),
                            [&](const std::string& id) { return now.contains(id); });
      },
      5s);
}

TEST(LoopbackLoad, AStopOrTheStatesEndLeavesNoServerThreadBehind) {
  // Pauses and reads far longer than the wait of all_ended: only a woken, joined thread is gone
  // in time.
  const LoopbackLimits slow{.lifetime = 120s, .idle_sleep = 60s, .read_wait = 60s};
  {
    AuthServerState server;
    Result<std::uint16_t> port = failure("not started");
    const auto server_thread =
        threads_added_by([&] { port = start_auth_server(server, "s", slow); });
    ASSERT_TRUE(port) << port.error();
    EXPECT_EQ(server_thread.size(), 1u);
    stop_auth_server(server);
    EXPECT_FALSE(port_accepts(*port));
    EXPECT_TRUE(all_ended(server_thread));
  }
  std::uint16_t port = 0;
  std::set<std::string> server_thread;
  {
    AuthServerState server;
    server_thread = threads_added_by([&] {
      auto started = start_auth_server(server, "s", slow);
      ASSERT_TRUE(started) << started.error();
      port = *started;
    });
  }
  EXPECT_EQ(server_thread.size(), 1u);
  EXPECT_FALSE(port_accepts(port));
  EXPECT_TRUE(all_ended(server_thread));
}

}  // namespace
}  // namespace velmoria::testing
