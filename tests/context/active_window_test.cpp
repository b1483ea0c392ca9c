/*
 * Covers the parts of active-window detection that need no X server: the error without a display,
 * the derivation of the program's own name from its path, and the test that recognises its own
 * window by that name.
 */
#include "context/platform/active_window.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

namespace velmoria {
namespace {

TEST(ActiveWindow, WithoutDisplayIsAnX11Error) {
  testing::ScopedEnv display("DISPLAY", std::nullopt);
  const Result<ForegroundWindow> window = active_window();
  ASSERT_FALSE(window);
  EXPECT_EQ(window.error().rfind("X11: ", 0), 0u) << window.error();
}

TEST(ActiveWindow, OwnNameIsLowerCasedStem) {
  struct Case {
    std::optional<std::string> path;
    std::optional<std::string> stem;
  };
  // Only the last extension is removed, and a leading dot does not start one. Lower-casing covers
  // non-ASCII letters, and the invalid byte FF becomes U+FFFD instead of failing.
  const Case cases[] = {
      {"/usr/bin/Velmoria", "velmoria"},
      {"/opt/app/velmoria.bin", "velmoria"},
      {"/opt/app/velmoria.tar.gz", "velmoria.tar"},
      {"/opt/app/.hidden", ".hidden"},
      {"/opt/app/velmoria.", "velmoria"},
      {"relative", "relative"},
      {"/opt/app/\xC3\x89TUDE\xFF", "\xC3\xA9tude\xEF\xBF\xBD"},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(own_exe_stem(c.path), c.stem) << c.path.value_or("none");
  }
}

TEST(ActiveWindow, OwnWindowTest) {
  struct Case {
    const char* app;
    const char* title;
    const char* own;
    bool own_window;
  };
  // Name and title are compared as a whole and without regard to case: "Velmoria" matches,
  // "Velmoria - Settings" does not.
  const Case cases[] = {
      {"velmoria", "Terminal", "velmoria", true},
      {"firefox", "Velmoria", "velmoria", true},
      {"firefox", "Velmoria - Settings", "velmoria", false},
      {"Unknown", "Unknown", "velmoria", false},
      // Without an executable path an empty name or title counts as the own window.
      {"firefox", "", "", true},
      {"firefox", "Inbox", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_own_window(c.app, c.title, c.own), c.own_window) << c.app << " / " << c.title;
  }
}

}  // namespace
}  // namespace velmoria
