/*
 * Compares the embedded asset table with the page directory it stands for. One test walks the
 * directory and decompresses the entry of each file; the other looks at the style nonce
 * placeholder and the script hashes of the page. The same html_scan helpers that are tested
 * separately produce the expected text and hashes here.
 */
#include "config/embedded_assets.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "html_scan.hpp"
#include "shell/csp.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

namespace fs = std::filesystem;

// Returns the decoded bytes, or a marker text that cannot pass for the file. The buffer has one
// byte to spare: a stream one byte too long shows up as different content, and a longer one does
// not fit and yields the marker.
std::string decompressed(const AssetEntry& entry, std::size_t expected_size) {
  std::string out(expected_size + 1, '\0');
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(entry.size, entry.data, &size,
                              reinterpret_cast<std::uint8_t*>(out.data())) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    return "<not a brotli stream>";
  }
  // The decoder has replaced the capacity in size with the number of bytes it wrote.
  out.resize(size);
  return out;
}

TEST(EmbeddedAssets, EveryFileOfThePageIsStoredCompressedAndReadsBackExactly) {
  const fs::path root = VELMORIA_EMBEDDED_PAGE_DIR;
  const AssetTable table = embedded_asset_table();
  std::size_t count = 0;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    ++count;
    const std::string key = "/" + item.path().lexically_relative(root).generic_string();
    std::string expected = testing::read_file(item.path());
    // HTML is stored with the nonce placeholder already in its style tags, so the source needs the
    // same rewrite before the comparison.
    if (key.ends_with(".html"))
      expected = tools::with_style_nonce(expected, STYLE_NONCE_PLACEHOLDER);
    const AssetEntry* entry = table.files.find(key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(decompressed(*entry, expected.size()), expected) << key;
  }
  // The loop proves that no file is missing; equal counts prove that the table holds nothing else.
  EXPECT_EQ(table.files.entries.size(), count);
  EXPECT_EQ(table.files.find("/settings"), nullptr);
  EXPECT_EQ(table.files.find("index.html"), nullptr);
}

TEST(EmbeddedAssets, PageCarriesTheStyleNoncePlaceholderAndItsHashLists) {
  const AssetTable table = embedded_asset_table();
  const AssetEntry* page = table.files.find("/index.html");
  ASSERT_NE(page, nullptr);
  const std::string source =
      testing::read_file(fs::path(VELMORIA_EMBEDDED_PAGE_DIR) / "index.html");
  // The stored page is longer than its source by the inserted nonces, hence the generous margin.
  const std::string html = decompressed(*page, source.size() + 4096);
  EXPECT_NE(html.find("<style nonce=\"" + std::string(STYLE_NONCE_PLACEHOLDER) + "\""),
            std::string::npos);

  std::vector<std::string> expected;
  // Hashes are taken from the source page, and the vectors compare in order, so the table must
  // list scripts as they appear in the page.
  for (const auto& script : tools::inline_scripts(source))
    expected.push_back(tools::sha256_source(script));
  std::vector<std::string> global;
  for (const CspHash& hash : table.global_hashes) {
    EXPECT_EQ(hash.kind, CspHashKind::Script);
    global.emplace_back(hash.source);
  }
  EXPECT_EQ(global, expected);

  // The page needs an entry of its own even though its list is empty.
  const PageHashes* own = table.page_hashes.find("/index.html");
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->hashes.empty());
}

}  // namespace
}  // namespace velmoria
