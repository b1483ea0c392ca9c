/*
 * Checks how a request path becomes a response: the path is decoded into a key, the key is looked
 * up with fallbacks, and a page gets nonces that are repeated in its policy. Most tests read one
 * shared table and one policy text; those that need other files or predictable nonces build their
 * own. The last test covers the perfect hash separately, from building a layout to looking up
 * absent keys.
 */
#include "shell/asset_protocol.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "core/log.hpp"
#include "fixture/asset_fixture.hpp"
#include "shell/csp.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

using testing::AssetFixture;
using ::testing::HasSubstr;

// Has a style placeholder but no script, so serving it adds a nonce to style-src and none to
// script-src.
const std::string INDEX =
    "<html><head><style nonce=\"__SHELL_STYLE_NONCE__\">body{}</style></head><body></body></html>";
const std::string POLICY =
    "default-src 'self'; script-src 'self' https://cdn.example.org; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data:";
constexpr std::string_view GLOBAL_HASH = "'sha256-AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA='";

// Since 37 is odd, i * 37 modulo 256 runs through all 256 byte values, zero included. Any handling
// of the body as text would therefore show up as a difference.
std::string binary_icon() {
  std::string bytes;
  for (int i = 0; i < 811; ++i) bytes.push_back(static_cast<char>((i * 37) & 0xff));
  return bytes;
}

// Built once, on the first call, and shared by the tests, which can only read it.
const AssetFixture& fixture() {
  static const AssetFixture assets({{"/index.html", INDEX},
                                    {"/assets/index-abc.js", "console.log('page');"},
                                    {"/assets/favicon-32.png", binary_icon()},
                                    {"/about.html", "<p>about</p>"},
                                    {"/docs/index.html", "<p>docs</p>"}},
                                   {{CspHashKind::Script, GLOBAL_HASH}}, {{"/index.html", {}}});
  return assets;
}

// Returns the first capture group, so the pattern needs one. No match gives an empty string.
std::string nonce_in(const std::string& text, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern))) return "";
  return match[1];
}

// Cuts one directive out, up to the next semicolon: "style-src" in POLICY gives "style-src 'self'
// 'unsafe-inline'". The name is matched at its first occurrence, so it must be written in full.
std::string directive(const std::string& policy, const std::string& name) {
  return nonce_in(policy, "(" + name + "[^;]*)");
}

TEST(AssetProtocol, FindsKeysThroughTheFallbacks) {
  struct Case {
    std::string path;
    std::string key;
  };
  // A path without a file is tried with .html, then with /index.html, and ends at the root page.
  // "/about" stops at the first step; "/docs/" loses its slash, misses /docs.html and stops at the
  // second; "/settings" goes to the end.
  const std::vector<Case> cases{
      {"/", "/index.html"},
      {"/settings", "/index.html"},
      {"/settings/", "/index.html"},
      {"/about", "/about.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/favicon%2D32.png", "/assets/favicon-32.png"},
      {"/assets/index-abc.js", "/assets/index-abc.js"},
      {"/%FF", "/index.html"},
  };
  for (const Case& c : cases) {
    auto response = serve_asset(fixture().table(), POLICY, c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->key, c.key) << c.path;
  }
}

TEST(AssetProtocol, KeysArePercentDecodedAndNormalised) {
  // The escaped slash is decoded like any other byte, and the trailing slash is dropped.
  EXPECT_EQ(asset_key_for_path("/a%2Fb/"), "/a/b");
  EXPECT_EQ(asset_key_for_path("a"), "/a");
  // Broken escapes stay literal: "zz" is not hexadecimal and "%4" is one digit short.
  EXPECT_EQ(asset_key_for_path("/%zz%4"), "/%zz%4");
  EXPECT_EQ(asset_key_for_path("/%C3%A9"), "/\xC3\xA9");
  // A lone FF byte is not valid UTF-8, so it becomes the replacement character, EF BF BD.
  EXPECT_EQ(asset_key_for_path("/%FF"), "/\xEF\xBF\xBD");
}

TEST(AssetProtocol, ServesFilesByteExactWithoutPolicy) {
  auto icon = serve_asset(fixture().table(), POLICY, "/assets/favicon-32.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->body, binary_icon());
  EXPECT_EQ(icon->content_type, "image/png");
  // POLICY was passed in, yet a file that is not a page carries no policy.
  EXPECT_FALSE(icon->content_security_policy);

  auto script = serve_asset(fixture().table(), POLICY, "/assets/index-abc.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->body, "console.log('page');");
  EXPECT_EQ(script->content_type, "text/javascript");
  EXPECT_FALSE(script->content_security_policy);
}

TEST(AssetProtocol, EachPageLoadGetsFreshNoncesThatMatchTheHeader) {
  // Both paths lead to the same page, so the nonces are the only expected difference.
  auto first = serve_asset(fixture().table(), POLICY, "/");
  auto second = serve_asset(fixture().table(), POLICY, "/index.html");
  ASSERT_TRUE(first && second);
  for (const auto* response : {&*first, &*second}) {
    ASSERT_TRUE(response->content_security_policy);
    EXPECT_EQ(response->content_type, "text/html");
    // Matches digits only, so a placeholder left in the page would give an empty nonce and fail
    // the next check.
    const std::string page_nonce = nonce_in(response->body, "nonce=\"(\\d+)\"");
    ASSERT_FALSE(page_nonce.empty());
    EXPECT_EQ(directive(*response->content_security_policy, "style-src"),
              "style-src 'self' 'unsafe-inline' 'nonce-" + page_nonce + "'");
    // With no script placeholder in the page, only the table's global hash is appended, after the
    // policy's own sources.
    EXPECT_EQ(directive(*response->content_security_policy, "script-src"),
              "script-src 'self' https://cdn.example.org " + std::string(GLOBAL_HASH));
    EXPECT_THAT(*response->content_security_policy, HasSubstr("default-src 'self'; script-src"));
    EXPECT_THAT(*response->content_security_policy, HasSubstr("; img-src 'self' data:"));
  }
  EXPECT_NE(nonce_in(first->body, "nonce=\"(\\d+)\""), nonce_in(second->body, "nonce=\"(\\d+)\""));
}

TEST(AssetProtocol, EveryPlaceholderGetsItsOwnNonceInOrder) {
  const AssetFixture assets(
      testing::AssetFiles{{"/index.html",
                           "<script nonce=\"__SHELL_SCRIPT_NONCE__\"></script>"
                           "<script nonce=\"__SHELL_SCRIPT_NONCE__\"></script>"}});
  // The generator increments before returning, so the first placeholder gets 42 and the second 43.
  std::uint64_t next = 41;
  auto response =
      serve_asset(assets.table(), std::string("default-src 'self'"), "/", [&] { return ++next; });
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "<script nonce=\"42\"></script><script nonce=\"43\"></script>");
  // A missing script-src is created, with 'self' first.
  EXPECT_EQ(*response->content_security_policy,
            "default-src 'self'; script-src 'self' 'nonce-42' 'nonce-43'");
}

TEST(AssetProtocol, PolicyDirectivesWithNothingToAddStayAsWritten) {
  // Without sources to add, no 'self' is inserted. Only the spacing is normalised, and the empty
  // directive after the last semicolon disappears.
  EXPECT_EQ(build_content_security_policy("default-src 'self';  style-src   'unsafe-inline' ;", {}),
            "default-src 'self'; style-src 'unsafe-inline'");
  CspSources sources;
  sources.hashes = {{CspHashKind::Style, "'sha256-x'"}};
  // Once a hash is added, a missing 'self' is added too, after the existing sources and before the
  // hash.
  EXPECT_EQ(build_content_security_policy("style-src 'unsafe-inline'", sources),
            "style-src 'unsafe-inline' 'self' 'sha256-x'");
}

TEST(AssetProtocol, PagesAreServedBareWithoutAPolicy) {
  auto response = serve_asset(fixture().table(), std::nullopt, "/");
  ASSERT_TRUE(response);
  EXPECT_FALSE(response->content_security_policy);
  // Without a policy there is no header for a nonce to match, so the placeholder stays in the
  // body.
  EXPECT_THAT(response->body, HasSubstr("__SHELL_STYLE_NONCE__"));
}

TEST(AssetProtocol, LogsFallbacksAndFailsWithoutAnIndexPage) {
  testing::TempDir dir;
  // The log must be started before the requests whose messages are read back below.
  ASSERT_TRUE(start_log_file(dir.path(), "assets.log"));
  ASSERT_TRUE(serve_asset(fixture().table(), POLICY, "/settings"));

  const AssetFixture no_index(testing::AssetFiles{{"/a.js", "1"}});
  auto missing = serve_asset(no_index.table(), POLICY, "/missing%20page");
  ASSERT_FALSE(missing);
  // The error quotes the path as requested, with %20 still encoded.
  EXPECT_EQ(missing.error(), "asset not found: /missing%20page");

  const std::string log = testing::read_file(dir.path() / "assets.log");
  EXPECT_THAT(log, HasSubstr("[DEBUG] Asset `/settings` not found; fallback to /settings.html\n"));
  EXPECT_THAT(log,
              HasSubstr("[DEBUG] Asset `/settings` not found; fallback to /settings/index.html\n"));
  EXPECT_THAT(log, HasSubstr("[DEBUG] Asset `/settings` not found; fallback to index.html\n"));
  EXPECT_THAT(log, HasSubstr("[ERROR] asset not found: /missing%20page\n"));
}

TEST(PerfectHash, PlacesEveryKeyInItsOwnSlot) {
  // Small tables too: a power-of-two count once left the low bits blind to the seed.
  for (const int count : {1, 2, 3, 4, 8, 10, 16, 64, 200}) {
    // The views in keys point into these strings, so the vector must be filled before the views
    // are taken and must outlive them.
    std::vector<std::string> owned;
    for (int i = 0; i < count; ++i) owned.push_back("/assets/file-" + std::to_string(i) + ".png");
    const std::vector<std::string_view> keys(owned.begin(), owned.end());
    const auto layout = build_perfect_hash(keys);
    ASSERT_TRUE(layout) << count;
    // order[slot] is the index of the key placed in that slot, and hashing that key must lead back
    // to it. A key listed under two slots would fail for one of them, so passing means one key per
    // slot.
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
      EXPECT_EQ(perfect_hash_slot(keys[layout->order[slot]], layout->displacements), slot);
    }
  }
  const std::vector<std::string_view> pair{"/index.html", "/second.html"};
  EXPECT_TRUE(build_perfect_hash(pair));
  // Equal keys hash alike whatever the displacements, so no layout can separate them and the build
  // has to fail.
  const std::vector<std::string_view> twice{"/a", "/a"};
  EXPECT_FALSE(build_perfect_hash(twice));
  EXPECT_EQ(fixture().table().files.find("/nope"), nullptr);
  // An empty map has no slot to look in, and still answers with null.
  EXPECT_EQ(PerfectMap<AssetEntry>{}.find("/index.html"), nullptr);
}

}  // namespace
}  // namespace velmoria
