#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/command_args.hpp"
#include "commands/command_reply.hpp"
#include "core/invoke.hpp"
#include "core/result.hpp"
#include "core/state_registry.hpp"

namespace velmoria {

// What a command takes, in the order its body receives it.
template <typename T>
struct ArgPart {
  std::string_view key;
};
template <typename T>
struct StatePart {
  std::string_view key;
};
// The application handle: the call's event emitter.
struct AppHandlePart {};

template <typename T>
ArgPart<T> arg(std::string_view key) {
  return {key};
}
template <typename T>
StatePart<T> state(std::string_view key) {
  return {key};
}
inline constexpr AppHandlePart app_handle{};

using CommandHandler = std::function<void(InvokeMessage& message, StateRegistry& states)>;

struct CommandRow {
  std::string_view name;
  CommandHandler run;
};

namespace command_detail {

template <typename T>
Result<T> take(const ArgPart<T>& part, const InvokeMessage& message, StateRegistry&) {
  return take_arg<T>(message, part.key);
}

template <typename T>
Result<std::reference_wrapper<T>> take(const StatePart<T>& part, const InvokeMessage& message,
                                       StateRegistry& states) {
  T* found = states.try_get<T>();
  if (found == nullptr) {
    std::string text = "state not managed for field `";
    text += part.key;
    text += "` on command `" + message.command + "`";
    return failure(std::move(text));
  }
  return std::ref(*found);
}

inline Result<std::reference_wrapper<const EventEmitter>> take(AppHandlePart,
                                                               const InvokeMessage& message,
                                                               StateRegistry&) {
  return std::cref(message.emit);
}

template <typename Part>
using taken_t =
    typename decltype(take(std::declval<const Part&>(), std::declval<const InvokeMessage&>(),
                           std::declval<StateRegistry&>()))::value_type;

template <typename T>
T& unwrap(std::reference_wrapper<T> value) {
  return value.get();
}
template <typename T>
T& unwrap(T& value) {
  return value;
}

// Takes the parts, arguments first, then states, each in table order, and hands them to `then`;
// the first failure rejects the call before `then` runs.
template <typename Then, typename... Parts, std::size_t... Index>
void with_parts(InvokeMessage& message, [[maybe_unused]] StateRegistry& states,
                const std::tuple<Parts...>& parts, std::index_sequence<Index...>,
                const Then& then) {
  [[maybe_unused]] std::tuple<std::optional<taken_t<Parts>>...> taken;
  [[maybe_unused]] std::string error;
  [[maybe_unused]] auto take_one = [&](const auto& part, auto& slot) {
    auto value = take(part, message, states);
    if (!value) {
      error = std::move(value.error());
      return false;
    }
    slot.emplace(std::move(*value));
    return true;
  };
  if (!(take_one(std::get<Index>(parts), std::get<Index>(taken)) && ...)) {
    message.reject(nlohmann::json(error));
    return;
  }
  then(unwrap(*std::get<Index>(taken))...);
}

}  // namespace command_detail

// One row of the command table: its name, its body and what the body takes. The body answers at
// once, by what it returns.
template <typename Body, typename... Parts>
CommandRow command(std::string_view name, Body body, Parts... parts) {
  return {name,
          [body, parts = std::make_tuple(parts...)](InvokeMessage& message, StateRegistry& states) {
            command_detail::with_parts(
                message, states, parts, std::index_sequence_for<Parts...>{}, [&](auto&... taken) {
                  if constexpr (std::is_void_v<decltype(body(taken...))>) {
                    body(taken...);
                    message.resolve("null");
                  } else {
                    command_detail::answer(message.resolve, message.reject, body(taken...));
                  }
                });
          }};
}

// A row whose body answers later: it receives what it takes and then the call's Reply, returns
// nothing, and the call is answered when it sends the Reply.
template <typename Body, typename... Parts>
CommandRow deferred_command(std::string_view name, Body body, Parts... parts) {
  return {name,
          [body, parts = std::make_tuple(parts...)](InvokeMessage& message, StateRegistry& states) {
            command_detail::with_parts(message, states, parts, std::index_sequence_for<Parts...>{},
                                       [&](auto&... taken) { body(taken..., Reply(message)); });
          }};
}

}  // namespace velmoria
