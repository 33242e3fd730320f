// arvel_asset_gen: turns a folder of web content into a C++ source file that defines an
// `arvel::EmbeddedAssets` store. Run by `arvel_embed_assets` (cmake/ArvelAssets.cmake).
//
//   arvel_asset_gen --output FILE --header NAME --function NAME [--input DIR] [--quality Q]
//                   [--file KEY=PATH]...
//
// Every regular file under DIR becomes an asset keyed by its path relative to DIR ("/index.html",
// "/js/app.js"), Brotli-compressed, and each --file the file PATH under the key KEY; every ".html"
// file also contributes the policy hashes of its inline scripts and styles. Without --input the
// store is empty. Output depends only on the files' paths and contents, so the same folder always
// gives the same source.

#include <brotli/encode.h>
#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/asset_gen/csp_source.h"
#include "tools/asset_gen/inline_blocks.h"
#include "tools/asset_gen/store_source.h"
#include "tools/common/flag_pairs.h"
#include "utils/assets/asset_key.h"

namespace fs = std::filesystem;
using arvel::asset_gen::inline_blocks;
using arvel::asset_gen::PageHashes;
using arvel::asset_gen::sha256_source;
using arvel::asset_gen::store_source;
using arvel::asset_gen::StoreContent;

namespace {

// On a 2 MB script bundle quality 9 gives output about a tenth larger than quality 11 in about a
// tenth of the time (0.4 s against 4.5 s), which keeps regeneration after each edit quick.
constexpr int k_default_quality = 9;

struct Options {
  std::optional<fs::path> input;
  fs::path output;
  std::string header;
  std::string function;
  int quality = k_default_quality;
  std::vector<std::pair<std::string, fs::path>> files;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "arvel_asset_gen: " << message << "\n";
  std::exit(1);
}

int parse_quality(const std::string& value) {
  for (int quality = BROTLI_MIN_QUALITY; quality <= BROTLI_MAX_QUALITY; ++quality) {
    if (value == std::to_string(quality)) return quality;
  }
  fail(fmt::format("quality must be a whole number from {} to {}", BROTLI_MIN_QUALITY,
                   BROTLI_MAX_QUALITY));
}

Options parse_options(int argc, char** argv) {
  Options options;
  arvel::tools::read_flag_pairs(
      argc, argv,
      [&](const std::string& flag, const std::string& value) {
        if (flag == "--input") {
          options.input = value;
        } else if (flag == "--output") {
          options.output = value;
        } else if (flag == "--header") {
          options.header = value;
        } else if (flag == "--function") {
          options.function = value;
        } else if (flag == "--quality") {
          options.quality = parse_quality(value);
        } else if (flag == "--file") {
          const auto equals = value.find('=');
          if (equals == std::string::npos) fail(fmt::format("--file {} is not KEY=PATH", value));
          options.files.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
          return false;
        }
        return true;
      },
      fail);
  if (options.output.empty() || options.header.empty() || options.function.empty()) {
    fail(
        "usage: arvel_asset_gen --output FILE --header NAME --function NAME [--input DIR] "
        "[--quality Q]");
  }
  return options;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(fmt::format("cannot read {}", path.string()));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> compress(const std::string& data, int quality) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()));
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             out.data())) {
    fail("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Asset key text to file, sorted by key so that directory order does not matter.
std::map<std::string, fs::path> collect_files(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) fail(fmt::format("not a folder: {}", root.string()));
  std::map<std::string, fs::path> files;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const std::string key =
        arvel::AssetKey(it->path().lexically_relative(root).generic_string()).str();
    if (!files.emplace(key, it->path()).second) {
      fail(fmt::format("two files give the asset key {}", key));
    }
  }
  if (ec) fail(fmt::format("cannot list {}: {}", root.string(), ec.message()));
  return files;
}

}  // namespace

int main(int argc, char** argv) try {
  const Options options = parse_options(argc, argv);

  StoreContent content;
  std::map<std::string, fs::path> files;
  if (options.input) files = collect_files(*options.input);
  for (const auto& [given, path] : options.files) {
    const std::string key = arvel::AssetKey(given).str();
    if (!files.emplace(key, path).second) fail(fmt::format("two files give the asset key {}", key));
  }
  for (const auto& [key, path] : files) {
    const std::string data = read_file(path);
    content.assets.push_back({key, compress(data, options.quality)});
    if (!key.ends_with(".html")) continue;
    PageHashes page{key, {}};
    for (const auto& block : inline_blocks(data)) {
      page.hashes.push_back({block.kind, sha256_source(block.text)});
    }
    if (!page.hashes.empty()) content.pages.push_back(std::move(page));
  }

  auto source = store_source(content, options.function, options.header);
  if (!source) fail(source.error());
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  out << *source;
  out.close();
  if (!out) fail(fmt::format("cannot write {}", options.output.string()));
  return 0;
} catch (const std::exception& e) {
  fail(e.what());
}
