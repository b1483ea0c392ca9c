/*
 * Runs the loopback sign-in server on a thread of its own and talks to it through real sockets.
 * Server and test share one locked record: an accepted callback leaves a token and sets `done`,
 * while running out of lifetime leaves an error text instead. The owner can also end the thread,
 * by setting `done` or by writing to the wake descriptor. Tests of how the server ends join the
 * thread before they read the record.
 */
#include "auth_server/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include "auth_server/http_reply.hpp"
#include "auth_server/loopback_listener.hpp"
#include "support/http_client.hpp"

namespace velmoria {
namespace {

using namespace std::chrono_literals;
using testing::http_exchange;

const std::string OK = write_http_response(200, R"({"status":"ok"})");
const std::string MISMATCH = write_http_response(400, R"({"error":"state_mismatch"})");
const std::string MISSING = write_http_response(400, R"({"error":"missing_token"})");
const std::string PREFLIGHT(PREFLIGHT_REPLY);

// A server thread on a fresh listener, expecting the state "ab12"; joined on destruction.
class RunningServer {
 public:
  // The thread gets only the number of the wake descriptor, which stays owned here and must remain
  // open until the join. The listening socket is moved into the thread, so the port closes when
  // the server ends.
  explicit RunningServer(LoopbackLimits limits = {}) : wake(eventfd(0, EFD_CLOEXEC)) {
    auto listener = open_loopback_listener();
    EXPECT_TRUE(listener.has_value());
    port = listener->port;
    shared = std::make_shared<Cell<LoopbackShared>>(LoopbackShared{"ab12", {}, {}, false});
    thread = std::thread(run_loopback_server, shared, std::move(listener->fd), wake.get(), limits);
  }
  ~RunningServer() {
    // This sets the flag without a wake, so the join lasts until the thread next looks at `done`.
    request_stop();
    wait_until_ended();
  }
  void request_stop() {
    shared->with_lock([](LoopbackShared& record) { record.done = true; });
  }
  void wake_up() {
    // An eventfd takes writes of eight bytes. It keeps its count until it is read, so a wake
    // written before the thread begins to wait isn't lost.
    const std::uint64_t one = 1;
    EXPECT_EQ(write(wake.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }
  void wait_until_ended() {
    // A thread can be joined only once; the check lets a test wait for the end itself before the
    // destructor does so again.
    if (thread.joinable()) thread.join();
  }
  LoopbackShared record() const { return shared->get(); }

  UniqueFd wake;
  std::uint16_t port = 0;
  SharedLoopback shared;
  std::thread thread;
};

TEST(LoopbackServer, AnswersEachRequestByItsDecision) {
  struct Case {
    std::string request;
    const std::string& reply;
  };
  // The state is checked before the token, so a bare /callback, which lacks both, is a mismatch.
  // "xstate=zz" is refused because the first "state=" in the target counts, even inside a longer
  // name. The request ending in "ab1" has no blank after its target, so no state is found in it at
  // all.
  const Case cases[] = {
      {"OPTIONS /callback HTTP/1.1\r\n\r\n", PREFLIGHT},
      {"GET /favicon.ico HTTP/1.1\r\n\r\n", PREFLIGHT},
      {"get /callback?token=t&state=ab12 HTTP/1.1\r\n\r\n", PREFLIGHT},
      {"GET /callbac", PREFLIGHT},
      {"GET /callback?token=t&state=AB12 HTTP/1.1\r\n\r\n", MISMATCH},
      {"GET /callback?token=t HTTP/1.1\r\n\r\n", MISMATCH},
      {"GET /callback HTTP/1.1\r\n\r\n", MISMATCH},
      {"GET /callback?token=t&state=ab1", MISMATCH},
      {"GET /callback?token=&state=ab12 HTTP/1.1\r\n\r\n", MISSING},
      {"GET /callback?state=ab12 HTTP/1.1\r\n\r\n", MISSING},
      {"GET /callback?token=t&state=%ZZ HTTP/1.1\r\n\r\n", MISMATCH},
      {"GET /callback?token=t&xstate=zz&state=ab12 HTTP/1.1\r\n\r\n", MISMATCH},
  };
  RunningServer server;
  // One server takes all the requests in turn, so a refusal must neither end it nor leave a token
  // behind.
  for (const Case& c : cases) {
    EXPECT_EQ(http_exchange(server.port, c.request), c.reply) << c.request;
  }
  const LoopbackShared record = server.record();
  EXPECT_FALSE(record.token.has_value());
  EXPECT_FALSE(record.done);
}

TEST(LoopbackServer, AcceptsOneCallbackThenEnds) {
  RunningServer server;
  EXPECT_EQ(
      http_exchange(server.port, "GET /callbackXYZ?token=jwt.a.b&state=%61b12 HTTP/1.1\r\n\r\n"),
      OK);
  server.wait_until_ended();
  const LoopbackShared record = server.record();
  EXPECT_EQ(record.token, "jwt.a.b");
  EXPECT_TRUE(record.done);
  EXPECT_FALSE(record.error.has_value());
  EXPECT_FALSE(testing::port_accepts(server.port));
}

TEST(LoopbackServer, TimesOutWithItsErrorText) {
  RunningServer server({.lifetime = 300ms, .idle_sleep = 20ms, .read_wait = 1000ms});
  server.wait_until_ended();
  const LoopbackShared record = server.record();
  EXPECT_EQ(record.error, "Sign-in timed out. Please try again.");
  // A timeout shows in `error` alone; `done` stays false.
  EXPECT_FALSE(record.done);
  EXPECT_FALSE(testing::port_accepts(server.port));
}

TEST(LoopbackServer, SilentClientDoesNotHoldOffAStop) {
  RunningServer server;
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(server.port);
  ASSERT_EQ(connect(silent, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // Gives the server time to accept the connection and start reading, so that the stop arrives
  // during the read.
  std::this_thread::sleep_for(300ms);
  // The thread ends while the silent connection is still open: its read is bounded.
  server.request_stop();
  server.wait_until_ended();
  EXPECT_FALSE(server.record().token.has_value());
  close(silent);
}

// What its owner does on a stop or its own end: the wake alone, without `done`, ends the thread
// in the middle of a pause or of a silent client's read, long before either would end.
TEST(LoopbackServer, AWakeEndsAPauseOrAReadAtOnce) {
  // With every limit at 60 seconds, a prompt end can come only from the wake. If a limit ended the
  // thread instead, the record would hold the timeout error.
  const LoopbackLimits slow{.lifetime = 60s, .idle_sleep = 60s, .read_wait = 60s};
  {
    RunningServer pausing(slow);
    pausing.wake_up();
    pausing.wait_until_ended();
    EXPECT_FALSE(pausing.record().error.has_value()) << "ended by its lifetime, not the wake";
  }
  // A client that connected before the thread began: its first accept finds it, and the read
  // it then waits in is what the wake must cut short.
  auto listener = open_loopback_listener();
  ASSERT_TRUE(listener.has_value());
  UniqueFd silent(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(listener->port);
  // The kernel completes a connection to a listening socket before anyone accepts it, so this
  // succeeds with no server thread running yet.
  ASSERT_EQ(connect(silent.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  auto shared = std::make_shared<Cell<LoopbackShared>>(LoopbackShared{"ab12", {}, {}, false});
  const UniqueFd wake(eventfd(0, EFD_CLOEXEC));
  std::thread reading(run_loopback_server, shared, std::move(listener->fd), wake.get(), slow);
  const std::uint64_t one = 1;
  // EXPECT and not ASSERT: returning here would destroy a thread that hasn't been joined, which
  // terminates the program.
  EXPECT_EQ(write(wake.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
  reading.join();
  const LoopbackShared record = shared->get();
  EXPECT_FALSE(record.error.has_value()) << "ended by its lifetime, not the wake";
  EXPECT_FALSE(record.done);
  EXPECT_FALSE(testing::port_accepts(listener->port));
}

}  // namespace
}  // namespace velmoria
