#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its declarations.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "support/x11_client.hpp"

namespace velmoria {
namespace {

using testing::AssetFiles;
using testing::AssetFixture;

constexpr RgbColor BACKGROUND{0x12, 0x34, 0x56};
constexpr std::uint32_t BACKGROUND_RGB = 0x123456;
constexpr std::uint32_t MARKER_RGB = 0xff0000;

// The first paint is held back by a script that blocks the parser, as a slow page would hold
// it; then a red marker in the corner shows that the page is on screen. The rest of the page
// has no background of its own.
constexpr const char* SLOW_PAGE = R"(<!doctype html><html><head><meta charset="utf-8">
<script nonce="__SHELL_SCRIPT_NONCE__">
const until = Date.now() + 1500;
while (Date.now() < until) {}
</script><style nonce="__SHELL_STYLE_NONCE__">
body { margin: 0; }
#marker { position: fixed; left: 0; top: 0; width: 40px; height: 40px; background: #ff0000; }
</style></head><body><div id="marker"></div><p>page</p></body></html>)";

// The pixel of a viewable window as 0xRRGGBB; none while the window is not viewable.
std::optional<std::uint32_t> window_pixel(xcb_connection_t* connection, xcb_window_t window,
                                          std::int16_t x, std::int16_t y) {
  auto* image = xcb_get_image_reply(
      connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u),
      nullptr);
  if (image == nullptr) return std::nullopt;
  const std::uint8_t* bgrx = xcb_get_image_data(image);
  const std::uint32_t rgb =
      (std::uint32_t{bgrx[2]} << 16) | (std::uint32_t{bgrx[1]} << 8) | bgrx[0];
  std::free(image);
  return rgb;
}

// "" when every sample is `rgb`, else the first that is not, as "frame N of M: RRGGBB".
std::string first_other(const std::vector<std::uint32_t>& samples, std::uint32_t rgb) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == rgb) continue;
    char text[64];
    std::snprintf(text, sizeof text, "frame %zu of %zu: %06x", i, samples.size(), samples[i]);
    return text;
  }
  return "";
}

// What the window showed at two points, sampled every 20 ms from its first frame until the
// page's marker appeared. Before GTK's first frame a mapped window shows whatever lay beneath
// it, so sampling starts with that frame.
struct Samples {
  explicit Samples(const char* display) : x11(display) {}

  testing::X11Client x11;
  xcb_window_t window = 0;
  Application* app = nullptr;
  guint sampler = 0;
  std::vector<std::uint32_t> corner;  // where the marker comes
  std::vector<std::uint32_t> middle;  // where the page draws nothing
};

gboolean sample(gpointer data) {
  auto& samples = *static_cast<Samples*>(data);
  const auto corner = window_pixel(samples.x11.connection(), samples.window, 10, 10);
  const auto middle = window_pixel(samples.x11.connection(), samples.window, 160, 180);
  if (!corner || !middle) return G_SOURCE_CONTINUE;
  samples.corner.push_back(*corner);
  samples.middle.push_back(*middle);
  if (*corner != MARKER_RGB) return G_SOURCE_CONTINUE;
  samples.app->exit(0);
  return G_SOURCE_REMOVE;
}

gboolean start_sampling(GtkWidget*, cairo_t*, gpointer data) {
  auto& samples = *static_cast<Samples*>(data);
  if (samples.sampler == 0) samples.sampler = g_timeout_add(20, sample, &samples);
  return FALSE;
}

TEST(WindowDrawingTest, TheBackgroundColourShowsFromTheFirstFrameAndBeneathThePage) {
  testing::use_test_display();
  const AssetFixture assets(AssetFiles{{"/index.html", SLOW_PAGE}});
  auto app = ApplicationBuilder().background_color(BACKGROUND).build(testing::test_context(assets));
  ASSERT_TRUE(app) << app.error();
  Samples samples(std::getenv("DISPLAY"));
  samples.app = &*app;
  const guint watchdog = g_timeout_add_seconds(
      20,
      [](gpointer data) -> gboolean {
        static_cast<Application*>(data)->exit(99);
        return G_SOURCE_REMOVE;
      },
      &*app);
  const int status = app->run([&](Application& running, RunEvent event) {
    if (event != RunEvent::Ready) return;
    GtkWidget* window = GTK_WIDGET(running.windows().front().gtk_window());
    samples.window =
        static_cast<xcb_window_t>(gdk_x11_window_get_xid(gtk_widget_get_window(window)));
    g_signal_connect_after(window, "draw", G_CALLBACK(start_sampling), &samples);
  });
  for (const guint id : {watchdog, samples.sampler}) {
    if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) g_source_destroy(source);
  }
  ASSERT_EQ(status, 0) << "the page's marker never showed";

  // Many frames before the page painted, none of them GTK's light theme or WebKit's white; the
  // last corner sample is the marker.
  ASSERT_GT(samples.corner.size(), 10u);
  samples.corner.pop_back();
  EXPECT_EQ(first_other(samples.corner, BACKGROUND_RGB), "");
  EXPECT_EQ(first_other(samples.middle, BACKGROUND_RGB), "");
}

}  // namespace
}  // namespace velmoria
