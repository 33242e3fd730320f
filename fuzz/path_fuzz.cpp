// Fuzzes the path commands: the path text operations pages call and the "directory" argument.
//
// Input: lines. The first line is the "path" argument (and, read as JSON, the "directory"
// argument); the second is the "ext" argument of basename; every line is an entry of the
// "paths" argument of join and resolve.
//
// Invariants: no exception escapes; normalizing twice gives what normalizing once gives (unless
// the result ends with "\", which the rules treat as a trailing separator); join
// never answers empty; resolving against an absolute directory gives an absolute path without "."
// or ".." components or repeated separators; dirname is a leading part of the path; basename and
// extname are parts of the last component; a path made resource-relative is relative and has no
// ".." component; a directory number reads exactly when it is a u16 between 1 and 23, and a
// resolved directory is absolute.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/path/base_directory.h"
#include "core/path/path_ops.h"
#include "core/path/path_resolver.h"
#include "fuzz/fuzz_input.h"

namespace {

using arvel::fuzz::require;
namespace ops = arvel::path_ops;

bool has_dot_component(std::string_view path) {
  for (const auto& part : ops::components(path)) {
    if (part.kind == ops::ComponentKind::ParentDir || part.kind == ops::ComponentKind::CurDir) {
      return true;
    }
  }
  return false;
}

void check_directory(std::string_view line, const std::optional<std::string>& path) {
  const auto value = arvel::fuzz::parse_json(line);
  if (!value) return;
  auto directory = arvel::json::decode<arvel::BaseDirectory>(*value);
  const bool in_range = value->is_number_unsigned() && value->get<std::uint64_t>() >= 1 &&
                        value->get<std::uint64_t>() <= 23;
  require(directory.has_value() == in_range, "a directory reads exactly when it is 1..23",
          value->dump());
  if (!directory) return;
  static const arvel::PathResolver resolver("dev.arvel.fuzz", "/home/fuzz",
                                            "/opt/fuzz/bin/fuzz");
  if (*directory == arvel::BaseDirectory::Resource) return;  // looks at the file system
  auto resolved = resolver.resolve(*directory, path);
  if (resolved) {
    require(resolved->native().starts_with('/'), "a resolved directory is absolute",
            resolved->native());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = arvel::fuzz::as_text(data, size);
  std::vector<std::string> lines;
  while (!input.empty()) lines.emplace_back(arvel::fuzz::take_line(input));
  if (lines.empty()) lines.emplace_back();
  const std::string& path = lines.front();
  const std::optional<std::string> ext =
      lines.size() > 1 ? std::optional<std::string>(lines[1]) : std::nullopt;

  // A trailing "\" is an ordinary character that still counts as a trailing separator, so a
  // result ending with one gains a "/" when normalized again (as the rules say).
  const std::string normalized = ops::normalize(path);
  if (!normalized.ends_with('\\')) {
    require(ops::normalize(normalized) == normalized, "normalizing twice changes nothing",
            path + " -> " + normalized + " -> " + ops::normalize(normalized));
  }

  const std::string joined = ops::join(lines);
  require(!joined.empty(), "join never answers empty");

  const std::string resolved = ops::resolve_from("/home/fuzz/work", lines);
  require(resolved.starts_with('/'), "resolving from an absolute directory is absolute", resolved);
  require(!has_dot_component(resolved), "a resolved path has no . or .. component", resolved);
  require(resolved.find("//") == std::string::npos, "a resolved path has no repeated separator",
          resolved);

  if (auto parent = ops::dirname(path)) {
    require(path.starts_with(*parent), "dirname is a leading part of the path",
            path + " -> " + *parent);
  }
  if (auto name = ops::basename(path, ext)) {
    require(name->find('/') == std::string::npos, "basename has no separator", *name);
    require(path.find(*name) != std::string::npos, "basename is part of the path", *name);
  }
  if (auto extension = ops::extname(path)) {
    require(extension->find('/') == std::string::npos &&
                extension->find('.') == std::string::npos,
            "extname has no separator and no dot", *extension);
    require(path.ends_with(*extension) || path.find(*extension + "/") != std::string::npos,
            "extname ends the last component", *extension);
  }
  require(ops::is_absolute(path) == path.starts_with('/'), "absolute means a leading separator");

  const std::string inside = ops::resource_relative(path);
  require(!ops::is_absolute(inside), "a resource-relative path is relative", inside);
  for (const auto& part : ops::components(inside)) {
    require(part.kind != ops::ComponentKind::ParentDir,
            "a resource-relative path does not go up", inside);
  }

  check_directory(path, ext);
  return 0;
}
