/*
 * Finds the window of another process on an X11 display, tells whether it is showing, and asks it
 * to close. window_of_process yields the window id that the other two functions take. Each query
 * blocks for its reply, which xcb allocates and the code here frees, also on the paths where
 * nothing matched.
 */
#include "program_windows.hpp"

#include <cstdlib>

namespace velmoria::testing {
namespace {

std::string property_text(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
  // The length counts four-byte units, so at most 1024 bytes are read and a longer text comes back
  // cut. No reply gives an empty string.
  auto* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
      nullptr);
  std::string text;
  if (reply != nullptr) {
    text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return text;
}

}  // namespace

std::optional<xcb_window_t> window_of_process(X11Client& x11, pid_t pid, const std::string& title) {
  xcb_connection_t* connection = x11.connection();
  const xcb_atom_t pid_atom = x11.atom("_NET_WM_PID");
  const xcb_atom_t name_atom = x11.atom("_NET_WM_NAME");
  // Only direct children of the root are searched, so a window placed inside a window manager's
  // frame would not be found.
  auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, x11.root()), nullptr);
  if (tree == nullptr) return std::nullopt;
  std::optional<xcb_window_t> found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    auto* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, children[i], pid_atom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    // A window without the property still gets a reply, of length 0, so the length is checked
    // before the value is read as a 32-bit pid.
    if (property != nullptr && xcb_get_property_value_length(property) == 4 &&
        *static_cast<uint32_t*>(xcb_get_property_value(property)) == static_cast<uint32_t>(pid) &&
        property_text(connection, children[i], name_atom) == title) {
      found = children[i];
    }
    std::free(property);
  }
  std::free(tree);
  return found;
}

bool is_viewable(X11Client& x11, xcb_window_t window) {
  auto* attributes = xcb_get_window_attributes_reply(
      x11.connection(), xcb_get_window_attributes(x11.connection(), window), nullptr);
  // Viewable means that the window and its ancestors are all mapped; a failed query counts as not
  // viewable.
  bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(attributes);
  return viewable;
}

void send_close_request(X11Client& x11, xcb_window_t window) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = x11.atom("WM_PROTOCOLS");
  event.data.data32[0] = x11.atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it selected.
  xcb_send_event(x11.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&event));
  // xcb only queues the request, so without the flush it could stay in the buffer.
  xcb_flush(x11.connection());
}

}  // namespace velmoria::testing
