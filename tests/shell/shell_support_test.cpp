/*
 * Tests three small helpers of the shell: where application data and logs go, which addresses may
 * be handed to the desktop, and how version numbers are read. Each is driven by plain inputs and
 * compared with exact results. The path tests set the environment first, since the helpers take
 * their root from it.
 */
#include <gtest/gtest.h>

#include "shell/app_context.hpp"
#include "shell/opener.hpp"
#include "shell/paths.hpp"
#include "support/scoped_env.hpp"

namespace velmoria {
namespace {

using testing::ScopedEnv;

TEST(Paths, DataRootFollowsAnAbsoluteXdgDataHomeOnly) {
  ScopedEnv home("HOME", "/home/tester");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(app_data_dir("org.example.app"), "/srv/data/org.example.app");
    EXPECT_EQ(app_log_dir("org.example.app"), "/srv/data/org.example.app/logs");
  }
  // A relative or empty value counts as unset, so the path falls back to `.local/share` under
  // HOME.
  for (const char* relative : {"relative/data", ""}) {
    ScopedEnv xdg("XDG_DATA_HOME", relative);
    EXPECT_EQ(app_log_dir("org.example.app"), "/home/tester/.local/share/org.example.app/logs");
  }
  ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(data_root(), "/home/tester/.local/share");
}

TEST(Opener, OpensOnlyWebMailAndPhoneAddresses) {
  struct Case {
    const char* address;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.org/auth/desktop?state=ab&port=4711", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"mailto:someone@example.org", true},
      {"tel:+441234567", true},
      {"/etc/passwd", false},
      {"file:///etc/passwd", false},
      {"velmoria://auth?token=x", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"--help", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_openable_address(c.address), c.openable) << c.address;
  // The refusal comes back as an error for the caller to show.
  auto refused = open_external("file:///etc/passwd");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Refused to open the address: only http, https, mailto and tel are opened");
}

TEST(SemanticVersion, ParsesThreeNumbers) {
  auto version = parse_semantic_version("0.2.13");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 0u);
  EXPECT_EQ(version->minor, 2u);
  EXPECT_EQ(version->patch, 13u);
  EXPECT_EQ(semantic_version_text(*version), "0.2.13");
  // A leading zero is refused in `01.2.3`, while a lone 0 as in `0.2.13` is a valid number.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1..3", "-1.2.3"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

}  // namespace
}  // namespace velmoria
