#pragma once

#include <xcb/xcb.h>

#include <string>

namespace velmoria {

// What went wrong with a connection, from xcb_connection_has_error's code.
std::string connection_error_text(int code);

// Why a request got no reply: the X error when the server sent one, else the connection's state.
std::string request_error_text(xcb_connection_t* connection, const xcb_generic_error_t* error);

}  // namespace velmoria
