/*
 * Sends five kinds of result through a Reply, a value, an empty optional, a void success, a
 * failure and a thrown exception, and compares what the recorded message was resolved or rejected
 * with.
 */
#include "commands/command_reply.hpp"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"

namespace velmoria::testing {
namespace {

TEST(Reply, AnswersOnceAsAnImmediateBodyWouldAndRejectsAnException) {
  struct Case {
    std::string name;
    std::function<void(Reply&)> send;
    std::optional<std::string> resolved;
    std::optional<std::string> rejected;
  };
  using Token = Result<std::optional<std::string>>;
  const std::vector<Case> cases = {
      {"token", [](Reply& r) { r.send([] { return Token("a.b.c"); }); }, "\"a.b.c\"", {}},
      {"no token", [](Reply& r) { r.send([] { return Token(std::nullopt); }); }, "null", {}},
      {"done", [](Reply& r) { r.send([] { return Result<void>(); }); }, "null", {}},
      {"failed",
       [](Reply& r) {
         r.send([]() -> Result<void> { return failure("Secret store unavailable: x"); });
       },
       {},
       "Secret store unavailable: x"},
      {"throws",
       [](Reply& r) {
         // The exception text gets a prefix built from the command name given to recorded_message,
         // while the failure in the row above arrives unchanged.
         r.send([]() -> Result<void> { throw std::runtime_error("out of memory"); });
       },
       {},
       "Command secret_store_get failed: out of memory"},
  };
  for (const Case& c : cases) {
    const auto outcome = std::make_shared<CallOutcome>();
    InvokeMessage message = recorded_message(outcome, "secret_store_get", nlohmann::json::object());
    Reply reply(message);
    c.send(reply);
    // A second send must not answer again. Its void body would resolve null, so without that rule
    // the token row would count two answers.
    reply.send([] { return Result<void>(); });
    EXPECT_EQ(outcome->answers, 1) << c.name;
    EXPECT_EQ(outcome->resolved, c.resolved) << c.name;
    // Rejections are recorded as JSON, so the expected text is wrapped before comparing.
    EXPECT_EQ(outcome->rejected,
              c.rejected ? std::optional<nlohmann::json>(*c.rejected) : std::nullopt)
        << c.name;
  }
}

}  // namespace
}  // namespace velmoria::testing
