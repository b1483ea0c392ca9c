#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria {

// Sent for every request that is not a callback; grants a cross-origin preflight.
inline constexpr std::string_view PREFLIGHT_REPLY =
    "HTTP/1.1 204 No Content\r\n"
    "Access-Control-Allow-Origin: *\r\n"
    "Access-Control-Allow-Methods: GET, OPTIONS\r\n"
    "Access-Control-Allow-Headers: Content-Type\r\n"
    "Content-Length: 0\r\n"
    "\r\n";

// A JSON reply with the status line, the four header lines, the empty line and the body.
std::string write_http_response(std::uint16_t status, std::string_view body);

}  // namespace velmoria
