/*
 * Wraps an xcb connection so that each change is complete when its method returns. The setters for
 * single properties go through set_property() or delete_property(), which turn names into atoms,
 * queue the request and call sync(). sync() waits for a reply that the server can send only after
 * handling what was queued before it.
 */
#include "support/x11_client.hpp"

#include <cstdlib>
#include <stdexcept>

namespace velmoria::testing {

X11Client::X11Client(const std::string& display) {
  int screen_number = 0;
  connection_ = xcb_connect(display.c_str(), &screen_number);
  // xcb_connect reports failure through the connection object, not a null pointer, and even a
  // failed one has to be disconnected.
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    throw std::runtime_error("cannot connect to X display " + display);
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // screen_number comes from the display string: for ":1.0" it is 0 and the iterator stays on the
  // first screen.
  for (int i = 0; i < screen_number; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;
}

X11Client::~X11Client() {
  xcb_disconnect(connection_);
}

xcb_atom_t X11Client::atom(std::string_view name) {
  // The 0 for only_if_exists makes the server create an unknown name, so a null reply means the
  // request failed.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection_,
      xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr);
  if (reply == nullptr) throw std::runtime_error("cannot intern atom " + std::string(name));
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

xcb_window_t X11Client::create_window() {
  const xcb_window_t window = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 100, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  sync();
  return window;
}

void X11Client::destroy_window(xcb_window_t window) {
  xcb_destroy_window(connection_, window);
  sync();
}

// The count is in items, not bytes: one CARDINAL has format 32 and count 1, which sends 4 bytes.
// Items of 32 bits are read from data as packed 4-byte values.
void X11Client::set_property(xcb_window_t window, std::string_view property, std::string_view type,
                             std::uint8_t format, const void* data, std::uint32_t count) {
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type),
                      format, count, data);
  sync();
}

void X11Client::set_text(xcb_window_t window, std::string_view property, std::string_view type,
                         std::string_view bytes) {
  // With format 8 an item is a byte, so the length is bytes.size() and no terminating null is
  // sent.
  set_property(window, property, type, 8, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void X11Client::delete_property(xcb_window_t window, std::string_view property) {
  xcb_delete_property(connection_, window, atom(property));
  sync();
}

void X11Client::set_active_window(xcb_window_t window) {
  set_property(root_, "_NET_ACTIVE_WINDOW", "WINDOW", 32, &window, 1);
}

void X11Client::clear_active_window() {
  delete_property(root_, "_NET_ACTIVE_WINDOW");
}

void X11Client::set_net_wm_name(xcb_window_t window, std::string_view bytes,
                                std::string_view type) {
  set_text(window, "_NET_WM_NAME", type, bytes);
}

void X11Client::set_wm_name(xcb_window_t window, std::string_view bytes, std::string_view type) {
  set_text(window, "WM_NAME", type, bytes);
}

void X11Client::set_net_wm_pid(xcb_window_t window, std::uint32_t pid) {
  set_property(window, "_NET_WM_PID", "CARDINAL", 32, &pid, 1);
}

// Changes have no reply of their own, so this asks for the input focus merely to get one; the
// server handles a connection's requests in order. The focus itself is dropped.
void X11Client::sync() {
  xcb_generic_error_t* error = nullptr;
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), &error);
  std::free(reply);
  std::free(error);
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("X connection broke");
}

}  // namespace velmoria::testing
