/*
 * Opens the application's log file when the plug-in starts, then routes GLib's records into the
 * same log. GLib calls the writer for each record; it picks out the domain and message, and
 * level_of maps the severity.
 */
#include <glib.h>

#include <atomic>
#include <string>

#include "core/log.hpp"
#include "shell/application.hpp"
#include "shell/plugins.hpp"

namespace velmoria {

namespace {

// The flags are a bit set that may also carry markers such as the fatal one, so bits are tested,
// most severe first.
LogLevel level_of(GLogLevelFlags flags) {
  if ((flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) != 0) return LogLevel::Error;
  if ((flags & G_LOG_LEVEL_WARNING) != 0) return LogLevel::Warn;
  if ((flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) != 0) return LogLevel::Info;
  return LogLevel::Debug;
}

// Every GLib record (GTK, WebKit and the rest log through it) becomes one of ours, with its log
// domain as the target.
GLogWriterOutput write_glib_record(GLogLevelFlags flags, const GLogField* fields, gsize count,
                                   gpointer) {
  std::string_view domain = "glib";
  std::string_view message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    if (fields[i].value == nullptr) continue;
    const auto* value = static_cast<const char*>(fields[i].value);
    // A negative length means the value ends in a NUL. The views point into GLib's fields, so they
    // are used before returning.
    const std::string_view text =
        fields[i].length < 0 ? std::string_view(value)
                             : std::string_view(value, static_cast<std::size_t>(fields[i].length));
    if (key == "GLIB_DOMAIN") {
      domain = text;
    } else if (key == "MESSAGE") {
      message = text;
    }
  }
  // An exception must not unwind through GLib's C frames.
  try {
    log_record(level_of(flags), domain, message);
  } catch (...) {
    return G_LOG_WRITER_UNHANDLED;
  }
  return G_LOG_WRITER_HANDLED;
}

void route_glib_logs() {
  // GLib accepts one writer per process.
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  g_log_set_writer_func(write_glib_record, nullptr, nullptr);
}

Result<void> start_log(Application& app, const nlohmann::json&) {
  // If this fails, TRY returns early and GLib keeps its own writer.
  TRY(start_log_file(app.log_dir(), app.context().config.product_name + ".log"));
  route_glib_logs();
  return {};
}

}  // namespace

Plugin log_plugin() {
  return Plugin{"log", &start_log, nullptr};
}

}  // namespace velmoria
