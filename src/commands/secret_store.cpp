#include "commands/secret_store.hpp"

#include <libsecret/secret.h>

namespace velmoria {
namespace {

constexpr const char* ITEM_NAME = "velmoria_desktop_token";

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

std::string take_error(GError* error) {
  std::string text = "Secret store unavailable: ";
  text += error != nullptr && error->message != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

}  // namespace

Result<std::optional<std::string>> secret_store_get() {
  GError* error = nullptr;
  gchar* value =
      secret_password_lookup_sync(token_schema(), nullptr, &error, "name", ITEM_NAME, nullptr);
  if (error != nullptr) return failure(take_error(error));
  if (value == nullptr) return std::optional<std::string>();
  std::string token(value);
  secret_password_free(value);
  return std::optional<std::string>(std::move(token));
}

Result<void> secret_store_set(const std::string& value) {
  GError* error = nullptr;
  const gboolean stored =
      secret_password_store_sync(token_schema(), SECRET_COLLECTION_DEFAULT, "Velmoria sign-in",
                                 value.c_str(), nullptr, &error, "name", ITEM_NAME, nullptr);
  if (!stored) return failure(take_error(error));
  return {};
}

Result<void> secret_store_delete() {
  GError* error = nullptr;
  secret_password_clear_sync(token_schema(), nullptr, &error, "name", ITEM_NAME, nullptr);
  if (error != nullptr) return failure(take_error(error));
  return {};
}

}  // namespace velmoria
