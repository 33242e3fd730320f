#include "core/path/path_ops.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "utils/utf8_lossy.h"

namespace arvel::path_ops {
namespace {

bool ends_with_separator(std::string_view text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// The path without its last component, or nothing when the last component is the root or there
// is none. Separators and "." components left at the end are trimmed, down to the root or the
// leading "." of a relative path: "a/./b" gives "a", "./a" gives ".", "/a" gives "/".
std::optional<std::string> parent_of(std::string_view path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back().kind == ComponentKind::Root) return std::nullopt;
  const Component& last = parts.back();
  std::size_t keep = 0;  // the root or the leading "." is never trimmed
  if (parts.front().kind == ComponentKind::Root || parts.front().kind == ComponentKind::CurDir) {
    keep = std::min<std::size_t>(1, last.begin);
  }
  std::string_view rest = path.substr(0, last.begin);
  while (rest.size() > keep) {
    if (rest.back() == '/') {
      rest.remove_suffix(1);
      continue;
    }
    const std::size_t slash = rest.rfind('/');
    const std::size_t segment = slash == std::string_view::npos ? 0 : slash + 1;
    if (segment < keep || rest.substr(segment) != ".") break;
    rest = rest.substr(0, segment);
  }
  return std::string(rest);
}

// Removes the last component of a normalized result; the root and the empty text stay.
void pop(std::string& result) {
  if (auto parent = parent_of(result)) result = std::move(*parent);
}

// The last component when it is an ordinary one.
std::optional<std::string_view> file_name(std::string_view path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back().kind != ComponentKind::Normal) return std::nullopt;
  return parts.back().text;
}

}  // namespace

std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  std::size_t i = 0;
  if (path.starts_with('/')) {
    out.push_back({ComponentKind::Root, path.substr(0, 1), 0});
    i = 1;
  } else if (path == "." || path.starts_with("./")) {
    out.push_back({ComponentKind::CurDir, path.substr(0, 1), 0});
    i = 1;
  }
  while (i < path.size()) {
    if (path[i] == '/') {
      ++i;
      continue;
    }
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view text = path.substr(i, end - i);
    if (text == "..") {
      out.push_back({ComponentKind::ParentDir, text, i});
    } else if (text != ".") {
      out.push_back({ComponentKind::Normal, text, i});
    }
    i = end;
  }
  return out;
}

std::string push(std::string base, std::string_view relative) {
  if (relative.empty()) return base;
  if (relative.starts_with('/') || base.empty()) return std::string(relative);
  if (!base.ends_with('/')) base += '/';
  base += relative;
  return base;
}

std::string normalize_logical(std::string_view path) {
  std::string result;
  for (const auto& part : components(path)) {
    switch (part.kind) {
      case ComponentKind::Root:
        result = "/";
        break;
      case ComponentKind::CurDir:
        break;
      case ComponentKind::ParentDir:
        pop(result);
        break;
      case ComponentKind::Normal:
        // Appended as text, so a component never replaces what came before.
        if (!result.empty() && !ends_with_separator(result)) result += '/';
        result += part.text;
        break;
    }
  }
  return result;
}

std::string join(const std::vector<std::string>& paths) {
  std::string joined;
  for (const auto& entry : paths) {
    if (entry.empty()) continue;
    joined += entry;
    if (!ends_with_separator(entry)) joined += '/';
  }
  std::string result = normalize_logical(joined);
  return result.empty() ? "." : result;
}

std::string normalize(std::string_view path) {
  std::string result = normalize_logical(path);
  if (result.empty()) {
    if (path == "." || path == "..") return std::string(path);
    // Only a relative input normalizes to nothing (an absolute one keeps its root). With a
    // trailing separator it names the current directory as a directory, "./"; appending the
    // separator to the empty result would turn it into the root.
    if (ends_with_separator(path)) return "./";
    return result;
  }
  if (ends_with_separator(path) && !result.ends_with('/')) result += '/';
  return result;
}

std::string resolve_from(std::string_view cwd, const std::vector<std::string>& paths) {
  std::string pushed(cwd);
  for (const auto& entry : paths) pushed = push(std::move(pushed), entry);
  std::string result;
  for (const auto& part : components(pushed)) {
    switch (part.kind) {
      case ComponentKind::Root:
        result = "/";
        break;
      case ComponentKind::CurDir:
        break;
      case ComponentKind::ParentDir:
        pop(result);
        break;
      case ComponentKind::Normal:
        result = push(std::move(result), part.text);
        break;
    }
  }
  return result;
}

Result<std::string> resolve(const std::vector<std::string>& paths) {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  if (ec) {
    return std::unexpected(
        error::CurrentDir{ec.message() + " (os error " + std::to_string(ec.value()) + ")"});
  }
  return resolve_from(to_utf8_lossy(cwd.native()), paths);
}

Result<std::string> dirname(std::string_view path) {
  if (auto parent = parent_of(path)) return std::move(*parent);
  return std::unexpected(error::NoParent{});
}

Result<std::string> extname(std::string_view path) {
  const auto name = file_name(path);
  if (!name) return std::unexpected(error::NoExtension{});
  const std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::unexpected(error::NoExtension{});
  return std::string(name->substr(dot + 1));
}

Result<std::string> basename(std::string_view path, const std::optional<std::string>& ext) {
  const auto name = file_name(path);
  if (!name) return std::unexpected(error::NoBasename{});
  std::string_view stripped = *name;
  if (ext && stripped.ends_with(*ext)) stripped.remove_suffix(ext->size());
  return std::string(stripped);
}

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

std::string resource_relative(std::string_view path) {
  std::string out;
  for (const auto& part : components(path)) {
    switch (part.kind) {
      case ComponentKind::Root:
        out = push(std::move(out), "_root_");
        break;
      case ComponentKind::CurDir:
        break;
      case ComponentKind::ParentDir:
        out = push(std::move(out), "_up_");
        break;
      case ComponentKind::Normal:
        out = push(std::move(out), part.text);
        break;
    }
  }
  return out;
}

}  // namespace arvel::path_ops
