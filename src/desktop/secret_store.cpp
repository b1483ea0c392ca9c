#include "desktop/secret_store.hpp"

#include <libsecret/secret.h>

#include <deque>
#include <optional>
#include <utility>

#include "core/cell.hpp"
#include "core/result.hpp"

namespace velmoria {
namespace {

constexpr const char* ITEM_NAME = "velmoria_desktop_token";

enum class Operation { Lookup, Store, Clear };

// One call to the Secret Service. Once begun it belongs to libsecret's callback, which is called
// exactly once, also when the service vanishes or the bus gives up; a call still under way when
// the main loop ends touches nothing.
struct SecretCall {
  Operation operation = Operation::Lookup;
  std::string value;          // what Store keeps
  TokenLookupDone looked_up;  // for Lookup
  TokenChangeDone changed;    // for Store and Clear
  // Set when the call begins: where the next call comes from.
  std::shared_ptr<SecretCalls> calls;
};

struct WaitingCalls {
  bool under_way = false;
  std::deque<std::unique_ptr<SecretCall>> waiting;
};

}  // namespace

struct SecretCalls {
  Cell<WaitingCalls> queue;
};

SecretStore::SecretStore() : calls(std::make_shared<SecretCalls>()) {}

namespace {

const SecretSchema* token_schema() {
  static const SecretSchema schema = {
      "com.orrinvale.velmoria.Token",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

struct PasswordFree {
  void operator()(gchar* password) const { secret_password_free(password); }
};
using OwnedPassword = std::unique_ptr<gchar, PasswordFree>;

std::string unavailable_text(const OwnedError& error) {
  std::string text = "Secret store unavailable: ";
  text += error && error->message != nullptr ? error->message : "unknown error";
  return text;
}

void on_lookup_done(GObject*, GAsyncResult* result, gpointer data);
void on_store_done(GObject*, GAsyncResult* result, gpointer data);
void on_clear_done(GObject*, GAsyncResult* result, gpointer data);

// Hands the call to libsecret. Allocates nothing that could throw, so that a callback can begin
// the next call.
void begin(std::unique_ptr<SecretCall> call, std::shared_ptr<SecretCalls> calls) {
  call->calls = std::move(calls);
  SecretCall* owned = call.release();
  switch (owned->operation) {
    case Operation::Lookup:
      secret_password_lookup(token_schema(), nullptr, on_lookup_done, owned, "name", ITEM_NAME,
                             nullptr);
      break;
    case Operation::Store:
      secret_password_store(token_schema(), SECRET_COLLECTION_DEFAULT, "Velmoria sign-in",
                            owned->value.c_str(), nullptr, on_store_done, owned, "name", ITEM_NAME,
                            nullptr);
      break;
    case Operation::Clear:
      secret_password_clear(token_schema(), nullptr, on_clear_done, owned, "name", ITEM_NAME,
                            nullptr);
      break;
  }
}

// Begins the call now when none is under way, else queues it behind the others.
void enqueue(SecretStore& store, std::unique_ptr<SecretCall> call) {
  const bool begin_now = store.calls->queue.with_lock([&](WaitingCalls& queue) {
    if (queue.under_way) {
      queue.waiting.push_back(std::move(call));
      return false;
    }
    queue.under_way = true;
    return true;
  });
  if (begin_now) begin(std::move(call), store.calls);
}

// Hands over the outcome of the call libsecret has finished, then begins the next waiting one.
// Runs in libsecret's callback, so nothing may leave it.
template <typename Deliver>
void finish(gpointer data, Deliver&& deliver) noexcept {
  const std::unique_ptr<SecretCall> call(static_cast<SecretCall*>(data));
  try {
    deliver(*call);
  } catch (...) {
    // The outcome could not be made; the caller is left unanswered and the queue goes on.
  }
  std::unique_ptr<SecretCall> next = call->calls->queue.with_lock([](WaitingCalls& queue) {
    std::unique_ptr<SecretCall> first;
    if (queue.waiting.empty()) {
      queue.under_way = false;
    } else {
      first = std::move(queue.waiting.front());
      queue.waiting.pop_front();
    }
    return first;
  });
  if (next) begin(std::move(next), call->calls);
}

Result<std::optional<std::string>> lookup_outcome(GAsyncResult* result) {
  GError* raw_error = nullptr;
  OwnedPassword value(secret_password_lookup_finish(result, &raw_error));
  OwnedError error(raw_error);
  if (error) return failure(unavailable_text(error));
  if (!value) return std::optional<std::string>();
  return std::optional<std::string>(value.get());
}

Result<void> store_outcome(GAsyncResult* result) {
  GError* raw_error = nullptr;
  const gboolean stored = secret_password_store_finish(result, &raw_error);
  OwnedError error(raw_error);
  if (!stored) return failure(unavailable_text(error));
  return {};
}

Result<void> clear_outcome(GAsyncResult* result) {
  GError* raw_error = nullptr;
  secret_password_clear_finish(result, &raw_error);
  OwnedError error(raw_error);
  if (error) return failure(unavailable_text(error));
  return {};
}

void on_lookup_done(GObject*, GAsyncResult* result, gpointer data) {
  finish(data, [result](SecretCall& call) { call.looked_up(lookup_outcome(result)); });
}

void on_store_done(GObject*, GAsyncResult* result, gpointer data) {
  finish(data, [result](SecretCall& call) { call.changed(store_outcome(result)); });
}

void on_clear_done(GObject*, GAsyncResult* result, gpointer data) {
  finish(data, [result](SecretCall& call) { call.changed(clear_outcome(result)); });
}

}  // namespace

void lookup_token(SecretStore& store, TokenLookupDone done) {
  enqueue(store, std::make_unique<SecretCall>(
                     SecretCall{Operation::Lookup, {}, std::move(done), nullptr, nullptr}));
}

void store_token(const std::string& value, SecretStore& store, TokenChangeDone done) {
  enqueue(store, std::make_unique<SecretCall>(
                     SecretCall{Operation::Store, value, nullptr, std::move(done), nullptr}));
}

void clear_token(SecretStore& store, TokenChangeDone done) {
  enqueue(store, std::make_unique<SecretCall>(
                     SecretCall{Operation::Clear, {}, nullptr, std::move(done), nullptr}));
}

}  // namespace velmoria
