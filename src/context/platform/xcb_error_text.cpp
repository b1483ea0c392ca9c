/*
 * Turns xcb's numeric failures into the texts that active_window puts after its step names.
 * request_error_text explains a missing reply and falls back on connection_error_text when the
 * server sent no error but the connection has broken.
 */
#include "context/platform/xcb_error_text.hpp"

#include <array>
#include <string_view>

namespace velmoria {

std::string connection_error_text(int code) {
  switch (code) {
    case XCB_CONN_ERROR:
      return "connection to the X server failed or broke (socket, authority or stream error)";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return "extension not supported by the X server";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "not enough memory for the X connection";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      return "request longer than the X server accepts";
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "display name missing or not understood (DISPLAY)";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
    case XCB_CONN_CLOSED_FDPASSING_FAILED:
      return "passing a file descriptor to the X server failed";
    default:
      return "X connection error " + std::to_string(code);
  }
}

std::string request_error_text(xcb_connection_t* connection, const xcb_generic_error_t* error) {
  // Without an X error the cause may be a broken connection, so its state is asked before settling
  // for the general text.
  if (error == nullptr) {
    const int code = xcb_connection_has_error(connection);
    return code != 0 ? connection_error_text(code) : "no reply from the X server";
  }
  // Indexed by the core protocol's error code; the empty first entry keeps the numbers aligned.
  static constexpr std::array<std::string_view, 18> NAMES = {
      "",          "BadRequest", "BadValue",    "BadWindow",   "BadPixmap", "BadAtom",
      "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
      "BadColor",  "BadGC",      "BadIDChoice", "BadName",     "BadLength", "BadImplementation"};
  const unsigned code = error->error_code;
  // Codes 1 to 17 have names. Extensions use higher ones, so 130 gives "error 130".
  const std::string name =
      code > 0 && code < NAMES.size() ? std::string(NAMES[code]) : "error " + std::to_string(code);
  // Code 3 on GetProperty, request 20, reads "X protocol error BadWindow on request 20.0".
  return "X protocol error " + name + " on request " + std::to_string(error->major_code) + "." +
         std::to_string(error->minor_code);
}

}  // namespace velmoria
