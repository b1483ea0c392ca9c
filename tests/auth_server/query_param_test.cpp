#include "auth_server/query_param.hpp"

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(QueryParam, FindsAndDecodesValues) {
  struct Case {
    const char* request;
    const char* name;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"GET /callback?token=abc&state=xyz HTTP/1.1", "token", "abc"},
      {"GET /callback?token=abc&state=xyz HTTP/1.1", "state", "xyz"},
      {"GET /callback?state=%61%62 HTTP/1.1", "state", "ab"},
      {"GET /callback?state=a+b HTTP/1.1", "state", "a b"},
      {"GET /callback?state=x%4 HTTP/1.1", "state", "x%4"},
      {"GET /callback?state=%ZZ HTTP/1.1", "state", std::nullopt},
      {"GET /callback?state=ok%-1 HTTP/1.1", "state", std::nullopt},
      {"GET /callback?state=%+5 HTTP/1.1", "state", "\x05"},
      {"GET /callback?state=%4A HTTP/1.1", "state", "J"},
      // Raw and encoded non-ASCII bytes each become a character of their own.
      {"GET /callback?state=\xC3\xA9 HTTP/1.1", "state", "\xC3\x83\xC2\xA9"},
      {"GET /callback?state=%C3%A9 HTTP/1.1", "state", "\xC3\x83\xC2\xA9"},
      // The first name= anywhere in the target wins, path included.
      {"GET /callback?id_token=first&token=second HTTP/1.1", "token", "first"},
      {"GET /callback?xstate=bad&state=good HTTP/1.1", "state", "bad"},
      {"GET /token=path HTTP/1.1", "token", "path"},
      {"GET /callback?token=&state=s HTTP/1.1", "token", ""},
      {"GET /callback?state=s HTTP/1.1", "token", std::nullopt},
      // Without a blank after the target there is no target at all.
      {"GET /callback?token=abc", "token", std::nullopt},
      {"GET", "token", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(query_param(c.request, c.name), c.value) << c.request << " " << c.name;
  }
}

}  // namespace
}  // namespace velmoria
