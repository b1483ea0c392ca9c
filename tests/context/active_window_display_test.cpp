/*
 * Runs active_window against a real X server, an Xvfb instance shared by the suite. A test plays
 * the part of another application through an X11 client: it creates a window, sets its properties,
 * makes it active and then reads back what active_window reports. DISPLAY has to point at the test
 * server before active_window is called, which the fixture arranges for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "context/platform/active_window.hpp"
#include "support/child_process.hpp"
#include "support/scoped_env.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

namespace velmoria {
namespace {

using testing::Child;

// The server is started once for the suite, while the environment guard and the client are new for
// each test. Members are destroyed in reverse order, so the client goes before DISPLAY is
// restored, and both go before the server is shut down.
class ActiveWindowDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xvfb_ = std::make_unique<testing::Xvfb>(); }
  static void TearDownTestSuite() { xvfb_.reset(); }

  void SetUp() override {
    display_ = std::make_unique<testing::ScopedEnv>("DISPLAY", xvfb_->display());
    client_ = std::make_unique<testing::X11Client>(xvfb_->display());
  }

  static inline std::unique_ptr<testing::Xvfb> xvfb_;
  std::unique_ptr<testing::ScopedEnv> display_;
  std::unique_ptr<testing::X11Client> client_;
};

TEST_F(ActiveWindowDisplay, NoActiveWindow) {
  client_->clear_active_window();
  EXPECT_EQ(active_window().error(), "No active window (root or empty)");
  // Window id 0 must be treated just like no active window.
  client_->set_active_window(0);
  EXPECT_EQ(active_window().error(), "No active window (root or empty)");
}

TEST_F(ActiveWindowDisplay, TitleAndProcessName) {
  // The process has to be alive while active_window looks up its name, so it sleeps far longer
  // than the test needs.
  Child sleeper("sleep", "30");
  ASSERT_GT(sleeper.pid(), 0u);
  const xcb_window_t window = client_->create_window();
  client_->set_net_wm_name(window, "Caf\xC3\xA9 \xE2\x80\x93 Notes");
  client_->set_net_wm_pid(window, sleeper.pid());
  client_->set_active_window(window);

  const Result<ForegroundWindow> found = active_window();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->app_name, "sleep");  // the kernel's "sleep\n", trimmed
  EXPECT_EQ(found->window_title, "Caf\xC3\xA9 \xE2\x80\x93 Notes");
}

TEST_F(ActiveWindowDisplay, TitleFallbacks) {
  using Setup = std::function<void(testing::X11Client&, xcb_window_t)>;
  struct Case {
    const char* name;
    Setup setup;
    std::string title;
  };
  // 4095 + 2 = 4097 bytes. The cut at 4096 keeps only the first byte of the two-byte character,
  // which leaves invalid UTF-8 and so leads to the fallback name.
  const std::string cut_char = std::string(4095, 'a') + "\xC3\xA9";
  // Only a name that is invalid UTF-8 leads to WM_NAME. A missing name, or one of another type,
  // gives an empty title even when a usable WM_NAME is there.
  const Case cases[] = {
      {"missing name is empty, no fallback",
       [](auto& x, auto w) { x.set_wm_name(w, "fallback", "UTF8_STRING"); }, ""},
      {"invalid UTF-8 falls back to WM_NAME",
       [](auto& x, auto w) {
         x.set_net_wm_name(w, "bad \xFF");
         x.set_wm_name(w, "fallback", "UTF8_STRING");
       },
       "fallback"},
      {"fallback of another type has no data",
       [](auto& x, auto w) {
         x.set_net_wm_name(w, "bad \xFF");
         x.set_wm_name(w, "legacy", "STRING");
       },
       ""},
      {"name of another type has no data",
       [](auto& x, auto w) {
         x.set_net_wm_name(w, "typed", "STRING");
         x.set_wm_name(w, "fallback", "UTF8_STRING");
       },
       ""},
      {"long title is cut at 4096 bytes",
       [](auto& x, auto w) { x.set_net_wm_name(w, std::string(5000, 'a')); },
       std::string(4096, 'a')},
      {"cut inside a character falls back",
       [&](auto& x, auto w) {
         x.set_net_wm_name(w, cut_char);
         x.set_wm_name(w, "fallback", "UTF8_STRING");
       },
       "fallback"},
  };
  for (const Case& c : cases) {
    // A fresh window for each case keeps properties of the previous case from leaking in.
    const xcb_window_t window = client_->create_window();
    c.setup(*client_, window);
    client_->set_active_window(window);
    const Result<ForegroundWindow> found = active_window();
    ASSERT_TRUE(found) << c.name << ": " << found.error();
    EXPECT_EQ(found->window_title, c.title) << c.name;
    // These windows carry no process id, so there is no application name to find; that does not
    // prevent a title.
    EXPECT_EQ(found->app_name, std::nullopt) << c.name;
    client_->destroy_window(window);
  }
}

TEST_F(ActiveWindowDisplay, UnreadableProcessAndWindow) {
  Child exited("true");
  // Reaping removes the process entry altogether; an exited child that nobody waited for would
  // still be visible as a zombie.
  exited.reap();
  const xcb_window_t window = client_->create_window();
  client_->set_net_wm_name(window, "Editor");
  client_->set_net_wm_pid(window, exited.pid());
  client_->set_active_window(window);
  Result<ForegroundWindow> found = active_window();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->app_name, std::nullopt);
  EXPECT_EQ(found->window_title, "Editor");

  // An id that names no window: every property request fails.
  client_->destroy_window(window);
  // The active window still names the destroyed id. The call succeeds, but the title is now
  // absent, unlike the empty string given for a window without a name.
  found = active_window();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->app_name, std::nullopt);
  EXPECT_EQ(found->window_title, std::nullopt);
}

TEST_F(ActiveWindowDisplay, OwnWindowIsRefused) {
  const std::string own = *own_exe_stem(std::filesystem::read_symlink("/proc/self/exe").string());
  std::string shouted = own;
  // toupper is undefined for negative values, so each char goes through unsigned char first. The
  // upper-case title shows that the comparison with the lower-cased stem ignores case.
  for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const xcb_window_t window = client_->create_window();
  client_->set_net_wm_name(window, shouted);
  client_->set_active_window(window);
  EXPECT_EQ(active_window().error(), "Own window is foreground");
}

TEST_F(ActiveWindowDisplay, UnreachableServer) {
  // Overrides the fixture's value for this test. As a local it is undone before the fixture's own
  // guard.
  testing::ScopedEnv display("DISPLAY", ":65000");
  const Result<ForegroundWindow> found = active_window();
  ASSERT_FALSE(found);
  // rfind with position 0 matches at the start only, so this tests the prefix and leaves the rest
  // of the message open.
  EXPECT_EQ(found.error().rfind("X11: ", 0), 0u) << found.error();
}

}  // namespace
}  // namespace velmoria
