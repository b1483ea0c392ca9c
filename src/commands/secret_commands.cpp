#include "commands/secret_commands.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "desktop/secret_store.hpp"

namespace velmoria {
namespace {

// The store's outcome as the call's answer. The reply is shared because the store's callbacks are
// copyable and a reply is not.
template <typename T>
std::function<void(Result<T>)> answer_with(Reply reply) {
  auto shared = std::make_shared<Reply>(std::move(reply));
  return [shared](Result<T> outcome) { shared->send([&] { return std::move(outcome); }); };
}

}  // namespace

void secret_store_get(SecretStore& store, Reply reply) {
  lookup_token(store, answer_with<std::optional<std::string>>(std::move(reply)));
}

void secret_store_set(const std::string& value, SecretStore& store, Reply reply) {
  store_token(value, store, answer_with<void>(std::move(reply)));
}

void secret_store_delete(SecretStore& store, Reply reply) {
  clear_token(store, answer_with<void>(std::move(reply)));
}

}  // namespace velmoria
