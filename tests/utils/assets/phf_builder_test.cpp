/*
 * Tests build_phf, which lays out a list of keys as a perfect-hash table: a hash key, displacement
 * pairs, and a slot list giving the input index stored at each entry. Its output is fed into
 * assets::PhfMap to check that the builder and the runtime lookup agree.
 */
#include "tools/asset_gen/phf_builder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

namespace arvel::asset_gen {
namespace {

// The layout must agree with the lookup in utils/assets/phf_map.h: every key is found where the
// builder put it, for maps of many sizes.
TEST(PhfBuilder, EveryKeyIsFoundByTheLookup) {
  for (const std::size_t n : {1u, 2u, 5u, 6u, 37u, 1000u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back(fmt::format("/dir{}/file{}.js", i % 7, i));
    const auto layout = build_phf(keys);
    ASSERT_TRUE(layout) << n;
    ASSERT_EQ(layout->slots.size(), n);
    // Turning the slots into a set and keeping all n of them proves they are a permutation of the
    // input indices, with none repeated.
    EXPECT_EQ(std::set<std::size_t>(layout->slots.begin(), layout->slots.end()).size(), n);

    std::vector<assets::PhfEntry<std::size_t>> entries;
    // Entries are laid out in slot order, and each value is the key's own input index. When
    // find(keys[i]) returns i, the lookup has therefore landed exactly where the builder placed
    // that key.
    for (const std::size_t k : layout->slots) entries.push_back({keys[k], k});
    const assets::PhfMap<std::size_t> map(layout->hash_key, layout->disps, entries);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t* found = map.find(keys[i]);
      ASSERT_NE(found, nullptr) << keys[i];
      EXPECT_EQ(*found, i);
    }
    EXPECT_EQ(map.find("/not-a-key"), nullptr);
  }
}

// The same keys must give the same hash key and slots. A repeated key makes build_phf return
// nullopt, while an empty list still succeeds, with empty tables.
TEST(PhfBuilder, IsDeterministicAndRejectsDuplicates) {
  const std::vector<std::string> keys = {"/index.html", "/a.js", "/b.css", "/c/d.png"};
  const auto first = build_phf(keys);
  const auto second = build_phf(keys);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->hash_key, second->hash_key);
  EXPECT_EQ(first->slots, second->slots);

  const std::vector<std::string> duplicates = {"/a", "/b", "/a"};
  EXPECT_EQ(build_phf(duplicates), std::nullopt);

  const auto empty = build_phf({});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->disps.empty());
  EXPECT_TRUE(empty->slots.empty());
}

}  // namespace
}  // namespace arvel::asset_gen
