/*
 * Pins the exact sizes of the replies, and one text in full, so that a changed header or line
 * ending shows up.
 */
#include "auth_server/http_reply.hpp"

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(HttpReply, WireTextsHaveTheirExactLengths) {
  EXPECT_EQ(PREFLIGHT_REPLY.size(), 166u);
  const std::string ok = write_http_response(200, R"({"status":"ok"})");
  EXPECT_EQ(ok.size(), 137u);
  EXPECT_EQ(ok,
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nAccess-Control-Allow-Origin: "
            "*\r\nContent-Length: 15\r\nConnection: close\r\n\r\n{\"status\":\"ok\"}");
  // The body is 11 bytes longer than above and "Bad Request" 9 longer than "OK": 137 + 11 + 9 =
  // 157.
  EXPECT_EQ(write_http_response(400, R"({"error":"state_mismatch"})").size(), 157u);
  EXPECT_EQ(write_http_response(400, R"({"error":"missing_token"})").size(), 156u);
}

}  // namespace
}  // namespace velmoria
