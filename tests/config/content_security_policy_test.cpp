/*
 * Pins the whole content security policy as one exact string, so a changed host, directive, order
 * or space makes the test fail.
 */
#include "config/content_security_policy.hpp"

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(ContentSecurityPolicy, SevenDirectivesWithTheHostsInTheirPlaces) {
  // The adjacent literals join into one string, so the space at the end of a piece is part of the
  // expected text. Directives are separated by "; " and the last one has no semicolon after it.
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; "
            "script-src 'self' https://cdn.orrinvale.com https://*.accounts-dev.orrinvale.com "
            "https://*.orrinvale-id.com https://accounts.velmoria.app; "
            "connect-src 'self' ipc: http://ipc.localhost http://localhost:* ws://localhost:* "
            "https://api.orrinvale-id.com https://*.accounts-dev.orrinvale.com "
            "https://*.orrinvale-id.com https://accounts.velmoria.app; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: https://img.orrinvale-id.com https://*.orrinvale-id.com "
            "https://accounts.velmoria.app; "
            "frame-src 'self' https://*.accounts-dev.orrinvale.com https://*.orrinvale-id.com "
            "https://accounts.velmoria.app; "
            "worker-src 'self' blob:");
}

}  // namespace
}  // namespace velmoria
