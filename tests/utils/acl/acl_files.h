/*
 * Loads ACL input files for tests the way the resolver tool does. Any read or parse failure
 * becomes a non-fatal test failure, so the test goes on with what could be read.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/acl/access_list_resolver.h"
#include "utils/acl/data_file_reader.h"

namespace arvel::acl::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // EXPECT rather than ASSERT: a file that cannot be opened is reported, and reading goes on with
  // empty text, which then also fails to parse.
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// Reads manifest files the way the resolver tool does; a file that fails is a test failure.
inline Manifests read_manifests(const std::vector<std::filesystem::path>& paths) {
  Manifests manifests;
  for (const auto& path : paths) {
    auto keyed = read_manifest_file(read_text(path));
    EXPECT_TRUE(keyed.has_value()) << path << ": " << keyed.error().message();
    if (keyed) manifests.emplace(keyed->key, std::move(keyed->manifest));
  }
  return manifests;
}

// The framework's own manifests, every *.json of core/permissions.
inline std::vector<std::filesystem::path> core_manifest_files() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(ARVEL_SOURCE_DIR) / "core" / "permissions")) {
    if (entry.path().extension() == ".json") paths.push_back(entry.path());
  }
  return paths;
}

inline Capability read_capability(const std::filesystem::path& path) {
  auto capability = read_capability_file(read_text(path));
  EXPECT_TRUE(capability.has_value()) << path << ": " << capability.error().message();
  // A failed read gives a default-constructed Capability.
  return capability.value_or(Capability{});
}

}  // namespace arvel::acl::testing
