/*
 * Asks the X server which window has the focus and reads its title and process name. active_window
 * opens a connection, interns the atoms, reads the active window from the root window, then
 * fetches the title and the process id, which leads to the name in /proc. Failures up to finding
 * the window end the call with an error text; after that, an unreadable property only leaves its
 * value empty. The last step turns the program's own window into a failure as well.
 */
#include "context/platform/active_window.hpp"

#include <fcntl.h>
#include <glib.h>
#include <limits.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "context/platform/xcb_error_text.hpp"
#include "context/unicode_lower.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"

namespace velmoria {
namespace {

struct ConnectionCloser {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// Replies and errors from xcb are malloc'ed, so they must be released with free, not delete.
struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;
using PropertyReply = Owned<xcb_get_property_reply_t>;

// These values index both ATOM_NAMES and the atoms array, so the enum and the name list must keep
// the same order.
enum AtomIndex { NET_ACTIVE_WINDOW, NET_WM_NAME, WM_NAME, NET_WM_PID, UTF8_STRING, ATOM_COUNT };
constexpr std::array<std::string_view, ATOM_COUNT> ATOM_NAMES = {
    "_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "WM_NAME", "_NET_WM_PID", "UTF8_STRING"};

// GetProperty counts its length in 32-bit units, so this allows up to 4096 bytes of title.
constexpr std::uint32_t TITLE_LONG_LENGTH = 1024;

// A GetProperty from offset 0 that keeps the property; none when the request could not be sent.
std::optional<xcb_get_property_cookie_t> send_property_request(xcb_connection_t* connection,
                                                               xcb_window_t window,
                                                               xcb_atom_t property, xcb_atom_t type,
                                                               std::uint32_t long_length) {
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, window, property, type, 0, long_length);
  // xcb_get_property returns a cookie even when sending fails; only the connection's state tells.
  if (xcb_connection_has_error(connection)) return std::nullopt;
  return cookie;
}

std::optional<PropertyReply> property_reply(xcb_connection_t* connection,
                                            std::optional<xcb_get_property_cookie_t> cookie) {
  if (!cookie) return std::nullopt;
  xcb_generic_error_t* error = nullptr;
  PropertyReply reply(xcb_get_property_reply(connection, *cookie, &error));
  // The error is the caller's to free. Its details are dropped, because here a failed read just
  // means a missing value; free accepts null when there was none.
  std::free(error);
  if (!reply) return std::nullopt;
  return reply;
}

std::optional<std::string> utf8_title(const std::optional<PropertyReply>& reply) {
  if (!reply) return std::nullopt;
  // The value is not null-terminated, so its length has to come from the reply.
  const std::string_view bytes(
      static_cast<const char*>(xcb_get_property_value(reply->get())),
      static_cast<std::size_t>(xcb_get_property_value_length(reply->get())));
  if (!is_valid_utf8(bytes)) return std::nullopt;
  return std::string(bytes);
}

// Keeps a title already found and sends the WM_NAME request only when there is none, which saves a
// round trip in the usual case.
std::optional<std::string> title_or_wm_name(std::optional<std::string> title,
                                            xcb_connection_t* connection, xcb_window_t window,
                                            const std::array<xcb_atom_t, ATOM_COUNT>& atoms) {
  if (title) return title;
  return utf8_title(
      property_reply(connection, send_property_request(connection, window, atoms[WM_NAME],
                                                       atoms[UTF8_STRING], TITLE_LONG_LENGTH)));
}

// The first 32-bit value of a property, when it has format 32 and at least one value.
std::optional<std::uint32_t> first_value32(const xcb_get_property_reply_t& reply) {
  // A property that does not exist comes back with format 0, so this test also covers absence and
  // keeps the read below from touching an empty value.
  if (reply.format != 32 || reply.value_len < 1) return std::nullopt;
  return static_cast<const std::uint32_t*>(xcb_get_property_value(&reply))[0];
}

std::optional<std::uint32_t> wm_pid(const std::optional<PropertyReply>& reply) {
  if (!reply) return std::nullopt;
  return first_value32(**reply);
}

std::optional<std::string> read_proc_comm(std::optional<std::uint32_t> pid) {
  if (!pid) return std::nullopt;
  const std::string path = "/proc/" + std::to_string(*pid) + "/comm";
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string content;
  char buffer[256];
  ssize_t count;
  // Files in /proc report no useful size, so the content is read until read returns 0.
  while ((count = read(file.get(), buffer, sizeof buffer)) > 0) {
    content.append(buffer, static_cast<std::size_t>(count));
  }
  // A read error discards what was gathered so far instead of returning part of a name.
  if (count < 0 || !is_valid_utf8(content)) return std::nullopt;
  return content;
}

// Unicode's White_Space property.
bool is_white_space(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Strips white space at both ends, above all the newline that ends comm: "firefox\n" becomes
// "firefox". The GLib steps need valid UTF-8, which read_proc_comm has checked. Text of white
// space alone gives an empty string, not none.
std::optional<std::string> trim_comm(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  const char* begin = text->data();
  const char* end = begin + text->size();
  while (begin < end && is_white_space(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  // g_utf8_prev_char has no lower bound of its own, so the loop condition must hold before each
  // step back.
  while (end > begin) {
    const char* last = g_utf8_prev_char(end);
    if (!is_white_space(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
}

// The view points into the given text, which must outlive it.
std::string_view or_unknown(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : UNKNOWN_PLACEHOLDER;
}

std::optional<std::string> running_executable() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink adds no terminator and cuts a long path silently, so a completely filled buffer is
  // treated as a failure.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(length));
}

// xcb_connect takes the screen number from the display name: ":0.1" gives 1, so the iterator moves
// one screen on.
xcb_window_t root_window(xcb_connection_t* connection, int screen_number) {
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  return screens.data->root;
}

}  // namespace

std::optional<std::string> own_exe_stem(const std::optional<std::string>& exe_path) {
  if (!exe_path) return std::nullopt;
  std::string_view name(*exe_path);
  name.remove_prefix(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
  // The text before the last dot, unless that dot is the first character ("." and ".." too).
  const std::size_t dot = name.rfind('.');
  // In ".." the last dot is at index 1, so without its own test the name would be cut to ".". Only
  // the last extension goes: "Tool.tar.gz" leaves "Tool.tar", lower-cased below.
  if (dot != std::string_view::npos && dot != 0 && name != "..") name = name.substr(0, dot);
  // unicode_lower replaces invalid sequences itself.
  return unicode_lower(name);
}

bool is_own_window(std::string_view app_name, std::string_view window_title,
                   std::string_view own_name) {
  // Only the first two texts are lower-cased here, so own_name must already be in lower case, as
  // own_exe_stem returns it.
  return unicode_lower(app_name) == own_name || unicode_lower(window_title) == own_name;
}

Result<ForegroundWindow> active_window() {
  int screen_number = 0;
  const Connection owner(xcb_connect(nullptr, &screen_number));
  xcb_connection_t* connection = owner.get();
  // xcb_connect returns a connection object even on failure, so the error code is the test, not a
  // null pointer.
  if (const int code = xcb_connection_has_error(connection)) {
    return failure("X11: " + connection_error_text(code));
  }

  std::array<xcb_intern_atom_cookie_t, ATOM_COUNT> atom_cookies{};
  // All the requests go out before the first reply is awaited, so the atoms cost about one round
  // trip together. The 0 asks the server to create an atom that does not exist yet.
  for (std::size_t i = 0; i < ATOM_COUNT; ++i) {
    atom_cookies[i] = xcb_intern_atom(
        connection, 0, static_cast<std::uint16_t>(ATOM_NAMES[i].size()), ATOM_NAMES[i].data());
  }
  if (const int code = xcb_connection_has_error(connection)) {
    return failure("Atom: " + connection_error_text(code));
  }
  std::array<xcb_atom_t, ATOM_COUNT> atoms{};
  for (std::size_t i = 0; i < ATOM_COUNT; ++i) {
    xcb_generic_error_t* error = nullptr;
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, atom_cookies[i], &error));
    // Frees the error on leaving the loop body, after the failure text has been built from it.
    const Owned<xcb_generic_error_t> error_owner(error);
    if (!reply) return failure("Atom reply: " + request_error_text(connection, error));
    atoms[i] = reply->atom;
  }

  const xcb_window_t root = root_window(connection, screen_number);
  const xcb_get_property_cookie_t active_cookie =
      xcb_get_property(connection, 0, root, atoms[NET_ACTIVE_WINDOW], XCB_ATOM_WINDOW, 0, 1);
  if (const int code = xcb_connection_has_error(connection)) {
    return failure("Prop: " + connection_error_text(code));
  }
  xcb_generic_error_t* active_error = nullptr;
  const PropertyReply active(xcb_get_property_reply(connection, active_cookie, &active_error));
  const Owned<xcb_generic_error_t> active_error_owner(active_error);
  if (!active) return failure("Reply: " + request_error_text(connection, active_error));
  const std::optional<std::uint32_t> window = first_value32(*active);
  // A window id of 0 is X's None: the property can be there while nothing has the focus.
  if (!window || *window == 0) return failure("No active window (root or empty)");

  const std::optional<std::string> net_wm_name = utf8_title(
      property_reply(connection, send_property_request(connection, *window, atoms[NET_WM_NAME],
                                                       atoms[UTF8_STRING], TITLE_LONG_LENGTH)));
  std::optional<std::string> title = title_or_wm_name(net_wm_name, connection, *window, atoms);
  const std::optional<std::uint32_t> pid = wm_pid(property_reply(
      connection,
      send_property_request(connection, *window, atoms[NET_WM_PID], XCB_ATOM_CARDINAL, 1)));
  std::optional<std::string> app_name = trim_comm(read_proc_comm(pid));

  // The executable does not change while it runs; read once, it also survives being replaced.
  static const std::string own_stem = own_exe_stem(running_executable()).value_or("");
  // The placeholder is used for this comparison only; the result below keeps none for what could
  // not be read.
  if (is_own_window(or_unknown(app_name), or_unknown(title), own_stem)) {
    return failure("Own window is foreground");
  }
  return ForegroundWindow{std::move(app_name), std::move(title)};
}

}  // namespace velmoria
