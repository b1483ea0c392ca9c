/*
 * Decides which addresses may go to the desktop and starts xdg-open for them. open_external
 * applies is_openable_address before anything else, and reports only whether the program started,
 * not how it ended.
 */
#include "shell/opener.hpp"

#include <glib.h>

#include <algorithm>
#include <string>

namespace velmoria {

bool is_openable_address(std::string_view address) {
  if (std::any_of(address.begin(), address.end(), [](char c) {
        // Plain char may be signed; without the cast a UTF-8 byte such as 0xC3 would be negative
        // and count as a control character.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
      })) {
    return false;
  }
  const std::string text(address);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const char* scheme = g_uri_get_scheme(uri);
  gchar* lower = g_ascii_strdown(scheme != nullptr ? scheme : "", -1);
  const std::string normalized(lower);
  g_free(lower);
  const char* host = g_uri_get_host(uri);
  // The host belongs to the GUri, so it is examined before the unref.
  const bool has_host = host != nullptr && host[0] != '\0';
  g_uri_unref(uri);
  if (normalized == "http" || normalized == "https") return has_host;
  return normalized == "mailto" || normalized == "tel";
}

Result<void> open_external(std::string_view address) {
  if (!is_openable_address(address)) {
    return failure("Refused to open the address: only http, https, mailto and tel are opened");
  }
  gchar* program = g_find_program_in_path("xdg-open");
  if (program == nullptr) return failure("Failed to open the address: xdg-open not found");
  const std::string target(address);
  gchar* argv[] = {program, const_cast<gchar*>(target.c_str()), nullptr};
  GError* error = nullptr;
  GPid pid = 0;
  // argv borrows program and target, so both must live until this returns.
  const gboolean started =
      g_spawn_async(nullptr, argv, nullptr,
                    GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                G_SPAWN_STDIN_FROM_DEV_NULL),
                    nullptr, nullptr, &pid, &error);
  g_free(program);
  if (!started) {
    std::string text = std::string("Failed to open the address: ") + error->message;
    g_error_free(error);
    return failure(text);
  }
  // G_SPAWN_DO_NOT_REAP_CHILD leaves reaping to us; without this watch the finished child would
  // stay a zombie.
  g_child_watch_add(
      pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
  return {};
}

}  // namespace velmoria
