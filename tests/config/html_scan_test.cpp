/*
 * Exercises the HTML helpers that put a nonce on style elements, collect inline scripts and format
 * a script hash as a policy source, using small literal inputs.
 */
#include "html_scan.hpp"

#include <gtest/gtest.h>

namespace velmoria::tools {
namespace {

TEST(WithStyleNonce, SetsOrAddsTheNonceOfEveryStyleElement) {
  struct Case {
    const char* html;
    const char* expected;
  };
  // An existing value is replaced inside its own quotes, while a bare nonce attribute gets a full
  // one in front of it. A ">" inside a quoted attribute does not end the tag, and <styles> is not
  // a style element.
  const Case cases[] = {
      {"<style nonce=\"abc\">a{}</style>", "<style nonce=\"P\">a{}</style>"},
      {"<style nonce='abc' media=x>a{}</style>", "<style nonce='P' media=x>a{}</style>"},
      {"<STYLE>a{}</STYLE>", "<STYLE nonce=\"P\">a{}</STYLE>"},
      {"<style nonce>a{}</style>", "<style nonce=\"P\" nonce>a{}</style>"},
      {"<style data-x=\">\">a</style><style>b</style>",
       "<style nonce=\"P\" data-x=\">\">a</style><style nonce=\"P\">b</style>"},
      {"<styles><link rel=stylesheet>", "<styles><link rel=stylesheet>"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_style_nonce(c.html, "P"), c.expected) << c.html;
}

TEST(InlineScripts, OnlyScriptsWithoutSource) {
  // A src attribute rules a script out even when it has a body, as with b.js.
  const char* html =
      "<script type=\"module\" src=\"/a.js\"></script>"
      "<script>one()</script><SCRIPT type=module>two()</SCRIPT><script src=b.js>x</script>";
  EXPECT_EQ(inline_scripts(html), (std::vector<std::string>{"one()", "two()"}));
  EXPECT_TRUE(inline_scripts("<p>no scripts</p>").empty());
}

TEST(Sha256Source, PolicySourceFormOfTheDigest) {
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // The length is fixed for any input: 8 characters for the opening quote and "sha256-", 44 of
  // base64 and the closing quote make 53.
  EXPECT_EQ(sha256_source("abc").size(), 53u);
}

}  // namespace
}  // namespace velmoria::tools
