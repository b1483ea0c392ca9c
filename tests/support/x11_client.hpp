#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria::testing {

// A plain X11 client for tests: creates windows and sets the properties a window manager and
// applications would set. Every change is flushed and acknowledged by the server before the
// call returns, so another client sees it at once. Throws std::runtime_error on failure.
class X11Client {
 public:
  explicit X11Client(const std::string& display);
  ~X11Client();
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }
  xcb_atom_t atom(std::string_view name);

  // A small unmapped top-level window.
  xcb_window_t create_window();
  void destroy_window(xcb_window_t window);

  // Replaces a property with `count` items of `format` bits (8, 16 or 32) of the named type.
  void set_property(xcb_window_t window, std::string_view property, std::string_view type,
                    std::uint8_t format, const void* data, std::uint32_t count);
  void set_text(xcb_window_t window, std::string_view property, std::string_view type,
                std::string_view bytes);
  void delete_property(xcb_window_t window, std::string_view property);

  // _NET_ACTIVE_WINDOW on the root window, as a WINDOW; 0 means nothing focused.
  void set_active_window(xcb_window_t window);
  void clear_active_window();
  void set_net_wm_name(xcb_window_t window, std::string_view bytes,
                       std::string_view type = "UTF8_STRING");
  void set_wm_name(xcb_window_t window, std::string_view bytes, std::string_view type = "STRING");
  void set_net_wm_pid(xcb_window_t window, std::uint32_t pid);

  // One round trip: everything sent before has been handled by the server.
  void sync();

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

}  // namespace velmoria::testing
