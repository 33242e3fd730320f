/*
 * Tests the embedded asset store, which holds Brotli-compressed files in a perfect-hash map and
 * answers three questions: the decompressed bytes for a key, the stored entries, and the CSP hash
 * list for a page. Most tests take the generated fixture store from test::web_assets() and compare
 * its output with the same files read from disk under ARVEL_WEB_FIXTURE. Others build a one-entry
 * AssetMap by hand so that invalid or very large streams can be stored. The results pin down that
 * get answers nullopt instead of failing, that iter exposes the compressed bytes, and that
 * csp_hashes puts global hashes before the page's own.
 */
#include "utils/assets/embedded_assets.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "test_empty_assets.h"
#include "test_web_assets.h"

namespace arvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Reads a whole fixture file as bytes. A file that cannot be opened is reported through
// EXPECT_TRUE but still returns an empty vector, so the caller's comparison fails with the key in
// its message instead of aborting.
std::vector<std::uint8_t> fixture_file(const std::string& relative) {
  std::ifstream in(std::string(ARVEL_WEB_FIXTURE) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One-shot decode into a 65,536-byte buffer; size goes in as the capacity and comes back as the
// decoded length. Any result other than success gives nullopt, including a stream whose output
// does not fit, so each fixture file must decode to at most 64 KiB.
std::optional<std::vector<std::uint8_t>> decode_whole(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out(1 << 16);
  std::size_t size = out.size();
  if (BrotliDecoderDecompress(bytes.size(), bytes.data(), &size, out.data()) !=
      BROTLI_DECODER_RESULT_SUCCESS) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

// Policy sources of the fixture's inline elements: SHA-256 of each element's text, Base64.
constexpr std::string_view k_index_style = "'sha256-Pme0qVBbJGACcvHOa2d2xK4uveiPdlWdSipR9gLYAMQ='";
constexpr std::string_view k_index_script = "'sha256-864Z4iI7hJY+sNZZX5DGbrJAx6NnyRt5BkMjQlH6IcQ='";
constexpr std::string_view k_index_print_style =
    "'sha256-qcTOq41wFQo7kQmnvsvfKPbOGq7L/MkPyzJ/vYV2t6w='";

// Store key, with its leading "/", mapped to the path inside the fixture directory. The iter test
// treats the size of this map as the exact number of stored entries.
const std::map<std::string, std::string> k_fixture_files = {
    {"/index.html", "index.html"},
    {"/about.html", "about.html"},
    {"/js/app.js", "js/app.js"},
    {"/styles/nested/theme.css", "styles/nested/theme.css"},
};

TEST(EmbeddedAssets, GetReturnsTheDecompressedFile) {
  const EmbeddedAssets store = test::web_assets();
  for (const auto& [key, file] : k_fixture_files) {
    EXPECT_EQ(store.get(AssetKey(key)), fixture_file(file)) << key;
  }
  // Keys are normalised: a path without the leading "/" finds the same asset.
  EXPECT_EQ(store.get(AssetKey("index.html")), fixture_file("index.html"));
  EXPECT_EQ(store.get(AssetKey("js/app.js")), fixture_file("js/app.js"));
}

// These keys are near misses of stored ones: a wrong extension, a directory with and without its
// slash, a dot segment, other letter case, a repeated path and the root. The lookup must therefore
// do no case folding, no dot-segment resolution and no fallback to an index file.
TEST(EmbeddedAssets, GetMissesKeysThatAreNotStored) {
  const EmbeddedAssets store = test::web_assets();
  for (const char* key : {"/missing.html", "/index.htm", "/js", "/js/", "/./index.html",
                          "/INDEX.HTML", "/index.html/index.html", "/"}) {
    EXPECT_EQ(store.get(AssetKey(key)), std::nullopt) << key;
  }
}

// Decodes each entry with the Brotli library directly, independently of store.get. Since seen is a
// map, a repeated key would shrink its size, so the size check also rules out duplicates.
TEST(EmbeddedAssets, IterYieldsEveryKeyWithItsCompressedBytes) {
  const EmbeddedAssets store = test::web_assets();
  std::map<std::string, std::vector<std::uint8_t>> seen;
  for (const auto& entry : store.iter()) {
    const auto decoded = decode_whole(entry.bytes);
    ASSERT_TRUE(decoded) << entry.key << " is not stored as a Brotli stream";
    seen.emplace(std::string(entry.key), *decoded);
  }
  ASSERT_EQ(seen.size(), k_fixture_files.size());
  for (const auto& [key, file] : k_fixture_files) EXPECT_EQ(seen[key], fixture_file(file)) << key;
}

// A key without the leading "/" works here as it does for get. A page with no inline elements and
// a non-HTML asset both give an empty list rather than a miss.
TEST(EmbeddedAssets, CspHashesListInlineElementsInDocumentOrder) {
  const EmbeddedAssets store = test::web_assets();
  // The commented-out script, the script with "src" and the text inside <textarea> do not count.
  EXPECT_THAT(store.csp_hashes(AssetKey("index.html")),
              ElementsAre(CspHash::style(k_index_style), CspHash::script(k_index_script),
                          CspHash::style(k_index_print_style)));
  EXPECT_THAT(store.csp_hashes(AssetKey("/about.html")), IsEmpty());
  EXPECT_THAT(store.csp_hashes(AssetKey("/js/app.js")), IsEmpty());
}

// Rebuilds a store from the generated maps with two global hashes added. The globals keep their
// array order and come before the page's hashes in document order; a page with no inline elements
// gets only the globals.
TEST(EmbeddedAssets, CspHashesPutGlobalHashesFirst) {
  const EmbeddedAssets generated = test::web_assets();
  static constexpr CspHash globals[] = {CspHash::script("'sha256-global-script'"),
                                        CspHash::style("'sha256-global-style'")};
  const EmbeddedAssets store(generated.asset_map(), globals, generated.html_hash_map());
  EXPECT_THAT(store.csp_hashes(AssetKey("/index.html")),
              ElementsAre(globals[0], globals[1], CspHash::style(k_index_style),
                          CspHash::script(k_index_script), CspHash::style(k_index_print_style)));
  EXPECT_THAT(store.csp_hashes(AssetKey("/about.html")), ElementsAre(globals[0], globals[1]));
}

TEST(EmbeddedAssets, EmptyStoresAnswerNothing) {
  // A default-constructed store and one generated from an empty fixture must behave the same, also
  // for the empty key and the root.
  const EmbeddedAssets stores[] = {EmbeddedAssets{}, test::empty_assets()};
  for (const auto& store : stores) {
    for (const char* key : {"index.html", "/index.html", "", "/"}) {
      EXPECT_EQ(store.get(AssetKey(key)), std::nullopt) << key;
      EXPECT_THAT(store.csp_hashes(AssetKey(key)), IsEmpty()) << key;
    }
    EXPECT_THAT(store.iter(), IsEmpty());
  }
}

// A one-entry map needs one displacement pair: every key lands on entry 0.
constexpr assets::Displacement k_single_disp[] = {{0, 0}};

// entries is filled here but owned by the caller, which declares it next to each returned store so
// that it lives as long as that store. With a single displacement pair, every key hashes to entry
// 0.
EmbeddedAssets single_asset_store(
    std::string_view key, std::span<const std::uint8_t> bytes,
    std::vector<assets::PhfEntry<std::span<const std::uint8_t>>>& entries) {
  entries = {{key, bytes}};
  return EmbeddedAssets(EmbeddedAssets::AssetMap(0x1234, k_single_disp, entries), {}, {});
}

// Three stored streams that cannot be decoded: bytes that are not Brotli, no bytes at all, and a
// real stream cut short. In each case get must answer nullopt, while iter still lists the entry.
TEST(EmbeddedAssets, StoredBytesThatAreNotBrotliAnswerNothing) {
  static constexpr std::uint8_t k_garbage[] = {'n', 'o', 't', ' ',  'b',  'r',  'o',
                                               't', 'l', 'i', 0xff, 0xfe, 0x00, 0x01};
  const auto valid = test::web_assets().asset_map().find("/index.html");
  ASSERT_NE(valid, nullptr);
  // The first half of a valid compressed stream. For example, a 1,000-byte stream keeps its first
  // 500 bytes, so the stream ends before its last block and the decoder cannot finish.
  const std::span<const std::uint8_t> truncated = valid->first(valid->size() / 2);

  struct Case {
    const char* name;
    std::span<const std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"garbage", k_garbage},
      {"empty", {}},
      {"truncated stream", truncated},
  };
  for (const auto& c : cases) {
    std::vector<assets::PhfEntry<std::span<const std::uint8_t>>> entries;
    const EmbeddedAssets store = single_asset_store("/bad.bin", c.bytes, entries);
    EXPECT_EQ(store.get(AssetKey("bad.bin")), std::nullopt) << c.name;
    // The entry is still there as stored bytes.
    ASSERT_EQ(store.iter().size(), 1u);
    EXPECT_EQ(store.iter()[0].key, "/bad.bin");
  }

  // Control: the same hand-made map serves valid bytes and misses other keys.
  std::vector<assets::PhfEntry<std::span<const std::uint8_t>>> entries;
  // Because every key lands on entry 0 in this map, the nullopt for "other.html" shows that get
  // compares the stored key and does not trust the hash slot alone.
  const EmbeddedAssets store = single_asset_store("/good.html", *valid, entries);
  EXPECT_EQ(store.get(AssetKey("good.html")), fixture_file("index.html"));
  EXPECT_EQ(store.get(AssetKey("other.html")), std::nullopt);
}

// Content of four letters at random compresses about four to one: the stored stream spans many
// 4,096-byte input chunks, and each chunk fills several output buffers.
TEST(EmbeddedAssets, LargeAssetsDecodeAcrossManyBuffers) {
  std::vector<std::uint8_t> content(200'000);
  std::uint32_t x = 12345;
  for (auto& b : content) {
    // Step of a linear congruential generator. Only the top byte is used, because the low bits of
    // such a generator have short periods; modulo 4 gives one of 'a' to 'd'.
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>('a' + (x >> 24) % 4);
  }
  // Sized to the encoder's worst-case bound; size is both the capacity going in and the written
  // length coming out. Quality 1 keeps the encode fast.
  std::vector<std::uint8_t> compressed(BrotliEncoderMaxCompressedSize(content.size()));
  std::size_t size = compressed.size();
  ASSERT_TRUE(BrotliEncoderCompress(1, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                    content.data(), &size, compressed.data()));
  compressed.resize(size);
  // These checks guard the premise of the test. For example, 200,000 bytes compressing about four
  // to one gives about 50,000 bytes, which is above 3 × 4,096 = 12,288 and below 200,000 / 3 ≈
  // 66,666, so decoding needs several input chunks and each chunk yields more output than input.
  ASSERT_GT(compressed.size(), 4096u * 3);
  ASSERT_LT(compressed.size(), content.size() / 3);

  std::vector<assets::PhfEntry<std::span<const std::uint8_t>>> entries;
  const EmbeddedAssets store = single_asset_store("/big.bin", compressed, entries);
  EXPECT_EQ(store.get(AssetKey("/big.bin")), content);
}

}  // namespace
}  // namespace arvel
