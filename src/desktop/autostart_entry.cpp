#include "desktop/autostart_entry.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/app_identity.hpp"
#include "core/errno_text.hpp"
#include "core/fd_io.hpp"
#include "core/user_dirs.hpp"

namespace velmoria {
namespace {

std::filesystem::path config_dir() {
  return xdg_base_dir("XDG_CONFIG_HOME", ".config");
}

// One argument of an Exec line: quoted, with the characters that quoting reserves escaped, and
// a percent sign doubled so that it is not read as a field code.
std::string quoted_argument(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + '"';
}

// A string value of a desktop entry: backslashes and control characters escaped. The Exec key
// is unescaped this way before its quoting is read, so its backslashes double once more.
std::string string_value(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

Result<void> write_entry(const std::filesystem::path& path, const std::string& text) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return failure(errno_text(error.value()));
  // Written beside the entry and renamed over it, so the desktop never reads half an entry.
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    const UniqueFd fd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) return failure(errno_text(errno));
    if (!write_all(fd.get(), text)) {
      const std::string cause = errno_text(errno);
      std::filesystem::remove(partial, error);
      return failure(cause);
    }
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    const std::string cause = errno_text(error.value());
    std::filesystem::remove(partial, error);
    return failure(cause);
  }
  return {};
}

}  // namespace

std::filesystem::path autostart_entry_path() {
  return config_dir() / "autostart" / (std::string(APP_IDENTIFIER) + ".desktop");
}

std::string autostart_entry_text(const std::filesystem::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         std::string(PRODUCT_NAME) +
         "\n"
         "Exec=" +
         string_value(quoted_argument(executable.string())) +
         "\n"
         "Icon=" +
         std::string(APP_IDENTIFIER) +
         "\n"
         "Terminal=false\n";
}

Result<void> apply_autostart(bool enabled) {
  const std::filesystem::path path = autostart_entry_path();
  std::error_code error;
  if (!enabled) {
    std::filesystem::remove(path, error);
    if (error) return failure("Failed to remove autostart entry: " + errno_text(error.value()));
    return {};
  }
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return failure("Failed to write autostart entry: " + errno_text(error.value()));
  if (auto written = write_entry(path, autostart_entry_text(executable)); !written) {
    return failure("Failed to write autostart entry: " + written.error());
  }
  return {};
}

}  // namespace velmoria
