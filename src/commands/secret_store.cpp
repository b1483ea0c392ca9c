/*
 * Keeps the sign-in token in the desktop's Secret Service through libsecret's asynchronous calls.
 * Each command moves its reply to the heap and passes it as callback data; the matching callback
 * takes it back, finishes the call and sends the outcome. All three use the same schema and name
 * attribute, which is how a later call finds the item an earlier one stored.
 */
#include "commands/secret_store.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <optional>

#include "core/result.hpp"

namespace velmoria {
namespace {

constexpr const char* ITEM_NAME = "velmoria_desktop_token";

// Static because libsecret works with the pointer after the call has returned. The attribute list
// ends at the entry with a null name.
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

// Passwords from libsecret go back through its own free function, which also clears the memory.
struct PasswordFree {
  void operator()(gchar* password) const { secret_password_free(password); }
};
using OwnedPassword = std::unique_ptr<gchar, PasswordFree>;

// Copes with a missing error, since a store can report false without one.
std::string unavailable_text(const OwnedError& error) {
  std::string text = "Secret store unavailable: ";
  text += error && error->message != nullptr ? error->message : "unknown error";
  return text;
}

// The callback owns the reply: libsecret calls back exactly once, also when the service vanishes
// or the bus gives up, and a call still pending when the loop ends touches nothing.
gpointer hand_over(Reply reply) {
  return new Reply(std::move(reply));
}
// The temporary owner lives to the end of the caller's statement, so the reply is freed just after
// send.
std::unique_ptr<Reply> take_back(gpointer data) {
  return std::unique_ptr<Reply>(static_cast<Reply*>(data));
}

void on_lookup_done(GObject*, GAsyncResult* result, gpointer data) {
  take_back(data)->send([result]() -> Result<std::optional<std::string>> {
    // GLib requires the error pointer to start as null.
    GError* raw_error = nullptr;
    OwnedPassword value(secret_password_lookup_finish(result, &raw_error));
    OwnedError error(raw_error);
    if (error) return failure(unavailable_text(error));
    // No value and no error means that nothing is stored under the name, which is a success with
    // an empty answer.
    if (!value) return std::optional<std::string>();
    return std::optional<std::string>(value.get());
  });
}

void on_store_done(GObject*, GAsyncResult* result, gpointer data) {
  take_back(data)->send([result]() -> Result<void> {
    GError* raw_error = nullptr;
    const gboolean stored = secret_password_store_finish(result, &raw_error);
    OwnedError error(raw_error);
    if (!stored) return failure(unavailable_text(error));
    return {};
  });
}

void on_clear_done(GObject*, GAsyncResult* result, gpointer data) {
  take_back(data)->send([result]() -> Result<void> {
    GError* raw_error = nullptr;
    // The returned flag is also false when there was nothing to delete, so only the error decides
    // about failure.
    secret_password_clear_finish(result, &raw_error);
    OwnedError error(raw_error);
    if (error) return failure(unavailable_text(error));
    return {};
  });
}

}  // namespace

void secret_store_get(Reply reply) {
  // The attribute pairs are variadic and must end with a null pointer.
  secret_password_lookup(token_schema(), nullptr, on_lookup_done, hand_over(std::move(reply)),
                         "name", ITEM_NAME, nullptr);
}

void secret_store_set(const std::string& value, Reply reply) {
  secret_password_store(token_schema(), SECRET_COLLECTION_DEFAULT, "Velmoria sign-in",
                        value.c_str(), nullptr, on_store_done, hand_over(std::move(reply)), "name",
                        ITEM_NAME, nullptr);
}

void secret_store_delete(Reply reply) {
  secret_password_clear(token_schema(), nullptr, on_clear_done, hand_over(std::move(reply)), "name",
                        ITEM_NAME, nullptr);
}

}  // namespace velmoria
