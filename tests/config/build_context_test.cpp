/*
 * Checks the start-up context that build_context assembles from the embedded asset table:
 * configuration, package data, updater key and decoded window icon. Each test builds its own
 * context and stops at once when the result holds an error, because everything after that reads
 * through it. The key and the icon are decoded a second time here with GLib and GdkPixbuf, so
 * those expectations do not come from the code under test.
 */
#include "config/build_context.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <string>

#include "config/embedded_assets.hpp"
#include "core/app_identity.hpp"

namespace velmoria {
namespace {

TEST(BuildContext, IdentityWindowPluginsAndPackage) {
  auto context = build_context(embedded_asset_table());
  ASSERT_TRUE(context) << context.error();
  const AppConfig& config = context->config;
  EXPECT_EQ(config.product_name, "Velmoria");
  EXPECT_EQ(config.version, APP_VERSION);
  EXPECT_EQ(config.identifier, "com.orrinvale.velmoria");

  // The count is asserted, not just expected, because windows[0] on an empty vector would be
  // undefined.
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowConfig& window = config.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Velmoria");
  EXPECT_EQ(window.width, 420.0);
  EXPECT_EQ(window.height, 640.0);
  EXPECT_EQ(window.min_width, 360.0);
  EXPECT_EQ(window.min_height, 500.0);
  EXPECT_TRUE(window.center);
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(window.resizable);
  EXPECT_TRUE(window.devtools);
  EXPECT_TRUE(config.content_security_policy);

  ASSERT_EQ(config.plugins.size(), 2u);
  // dump() without arguments writes compact JSON, so comparing the text covers the whole object:
  // an extra key or scheme would fail too.
  EXPECT_EQ(config.plugins.at("deep-link").dump(), R"({"desktop":{"schemes":["velmoria"]}})");
  const nlohmann::json& updater = config.plugins.at("updater");
  EXPECT_EQ(
      updater.at("endpoints").dump(),
      R"(["https://updates.velmoria.app/releases/updater/{{target}}/{{arch}}/{{current_version}}"])");

  EXPECT_EQ(context->package.name, "Velmoria");
  EXPECT_EQ(semantic_version_text(context->package.version), APP_VERSION);
  EXPECT_EQ(context->package.description, "Context-Aware Binaural Beats Desktop App");
  EXPECT_EQ(context->package.package_name, "velmoria");
  EXPECT_NE(context->assets.files.find("/index.html"), nullptr);
  EXPECT_FALSE(context->permissions.allowed.empty());
}

// A minisign public-key file, base64-encoded: the comment's key id must be the one in the key.
TEST(BuildContext, UpdaterKeyIsAMinisignPublicKeyFile) {
  auto context = build_context(embedded_asset_table());
  ASSERT_TRUE(context) << context.error();
  const std::string pubkey = context->config.plugins.at("updater").at("pubkey").get<std::string>();
  // 114 bytes in base64 take 114 / 3 * 4 = 152 characters, with no padding.
  ASSERT_EQ(pubkey.size(), 152u);
  gsize size = 0;
  guchar* decoded = g_base64_decode(pubkey.c_str(), &size);
  // The length is passed explicitly and the bytes are copied before g_free releases the buffer.
  const std::string file(reinterpret_cast<const char*>(decoded), size);
  g_free(decoded);
  // Two lines of 56 characters, each ended by a newline: 56 + 1 + 56 + 1 = 114. The fixed offsets
  // below depend on this.
  ASSERT_EQ(file.size(), 114u);
  const std::string comment = file.substr(0, 56);
  const std::string key_line = file.substr(57, 56);
  EXPECT_EQ(file[56], '\n');
  EXPECT_EQ(file[113], '\n');
  ASSERT_EQ(comment.rfind("untrusted comment: minisign public key: ", 0), 0u);

  // The 56 characters decode to 42 bytes: a two-byte algorithm mark "Ed", an eight-byte key id and
  // a 32-byte Ed25519 key.
  guchar* key = g_base64_decode(key_line.c_str(), &size);
  ASSERT_EQ(size, 42u);
  EXPECT_EQ(key[0], 'E');
  EXPECT_EQ(key[1], 'd');
  std::uint64_t key_id = 0;
  // The id is stored little-endian, so the loop starts at byte 9, the most significant, and ends
  // at byte 2. Bytes 01 00 00 00 00 00 00 00 would give 0000000000000001.
  for (int i = 9; i >= 2; --i) key_id = (key_id << 8) | key[i];
  g_free(key);
  // Sixteen hex digits and the terminating NUL.
  char hex[17];
  g_snprintf(hex, sizeof hex, "%016" G_GINT64_MODIFIER "X", key_id);
  EXPECT_EQ(comment.substr(40), hex);
}

TEST(BuildContext, DefaultWindowIconIsTheDecodedApplicationIcon) {
  auto context = build_context(embedded_asset_table());
  ASSERT_TRUE(context) << context.error();
  const WindowIcon& icon = context->default_window_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);

  GdkPixbuf* png = gdk_pixbuf_new_from_file(VELMORIA_ICON_PNG, nullptr);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(gdk_pixbuf_get_n_channels(png), 4);
  const guint8* pixels = gdk_pixbuf_read_pixels(png);
  const int stride = gdk_pixbuf_get_rowstride(png);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32 * 4; ++x) {
      // Icon rows are packed at 32 * 4 = 128 bytes, while a pixbuf may pad its rows, so each side
      // is indexed with its own row length.
      ASSERT_EQ(icon.rgba[y * 128 + x], pixels[y * stride + x]) << "row " << y << " byte " << x;
    }
  }
  g_object_unref(png);
  // The artwork is a rounded tile: clear corners, an opaque middle.
  EXPECT_EQ(icon.rgba[3], 0);
  // Byte 3 of a pixel is its alpha. Pixel (16, 16) is number 528, so its alpha sits at 528 * 4 + 3
  // = 2115.
  EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
}

}  // namespace
}  // namespace velmoria
