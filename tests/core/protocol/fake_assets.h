/*
 * An Assets implementation for tests that serves files from one map and page hashes from another.
 * Each key passed to get and csp_hashes is appended to a public vector, so tests can compare the
 * order of lookups with the chain they expect.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "utils/assets/assets.h"

namespace arvel::test {

// An asset store over plain maps that records every key it is asked for.
class FakeAssets final : public Assets {
 public:
  using Files = std::map<std::string, std::string>;  // contents by key, such as "/index.html"

  explicit FakeAssets(Files files, std::map<std::string, std::vector<CspHash>> page_hashes = {})
      : m_files(std::move(files)), m_page_hashes(std::move(page_hashes)) {}

  void setup(const AppHandle& /*app*/) override {}

  // The map key must equal key.str() exactly, including the leading slash the tests write; a miss
  // returns nullopt, which lets the caller fall back to the next key.
  std::optional<std::vector<std::uint8_t>> get(const AssetKey& key) const override {
    asked.push_back(key.str());
    const auto it = m_files.find(key.str());
    if (it == m_files.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }

  std::vector<AssetEntry> iter() const override { return {}; }

  // A page with no registered hashes yields an empty list, not an error.
  std::vector<CspHash> csp_hashes(const AssetKey& html_path) const override {
    hashes_asked.push_back(html_path.str());
    const auto it = m_page_hashes.find(html_path.str());
    return it == m_page_hashes.end() ? std::vector<CspHash>{} : it->second;
  }

  // Mutable so the const lookup methods can record each call.
  mutable std::vector<std::string> asked;
  mutable std::vector<std::string> hashes_asked;

 private:
  Files m_files;
  std::map<std::string, std::vector<CspHash>> m_page_hashes;
};

inline std::string text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace arvel::test
