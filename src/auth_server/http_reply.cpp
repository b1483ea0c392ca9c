/*
 * Assembles a whole reply as one string, with Content-Length counting the body's bytes. Statuses
 * other than 200 and 400 get an empty reason phrase after the space.
 */
#include "auth_server/http_reply.hpp"

namespace velmoria {

std::string write_http_response(std::uint16_t status, std::string_view body) {
  const char* reason = status == 200 ? "OK" : status == 400 ? "Bad Request" : "";
  std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  reply += "Content-Type: application/json\r\n";
  reply += "Access-Control-Allow-Origin: *\r\n";
  reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  reply += "Connection: close\r\n";
  reply += "\r\n";
  reply += body;
  return reply;
}

}  // namespace velmoria
