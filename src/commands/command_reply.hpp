#pragma once

#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "commands/reply_json.hpp"
#include "core/invoke.hpp"
#include "core/result.hpp"

namespace velmoria {

using ResolveCall = std::function<void(const std::string& result_json)>;
using RejectCall = std::function<void(const nlohmann::json& error)>;

namespace command_detail {

template <typename T>
struct is_result : std::false_type {};
template <typename T>
struct is_result<Result<T>> : std::true_type {};

// A body's outcome as the page receives it: a value as its reply JSON, an error text as the
// rejection, a successful Result<void> as null.
template <typename R>
void answer(const ResolveCall& resolve, const RejectCall& reject, R&& result) {
  using Value = std::decay_t<R>;
  if constexpr (is_result<Value>::value) {
    if (!result) {
      reject(nlohmann::json(result.error()));
    } else if constexpr (std::is_void_v<typename Value::value_type>) {
      resolve("null");
    } else {
      resolve(reply_json(*result));
    }
  } else {
    resolve(reply_json(result));
  }
}

}  // namespace command_detail

// The answer of one call whose body completes later, in a callback of the main loop (a D-Bus
// reply): the message's resolve and reject, taken out of it. The first send answers; the
// encodings are those of a body that answers at once.
class Reply {
 public:
  explicit Reply(InvokeMessage& message)
      : command_(message.command),
        resolve_(std::move(message.resolve)),
        reject_(std::move(message.reject)) {}
  Reply(Reply&&) = default;
  Reply& operator=(Reply&&) = default;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  // Answers with what `make` returns. Never throws, since C callbacks call it: an exception, of
  // `make` or of the answer, rejects the call as the dispatcher rejects a body that throws.
  template <typename Make>
  void send(Make&& make) noexcept {
    ResolveCall resolve = std::exchange(resolve_, nullptr);
    RejectCall reject = std::exchange(reject_, nullptr);
    if (!resolve || !reject) return;
    try {
      command_detail::answer(resolve, reject, make());
    } catch (const std::exception& error) {
      try {
        reject(nlohmann::json("Command " + command_ + " failed: " + error.what()));
      } catch (...) {
        // Nothing is left to answer with; the bridge rejects a call dropped unanswered.
      }
    }
  }

 private:
  std::string command_;
  ResolveCall resolve_;
  RejectCall reject_;
};

}  // namespace velmoria
