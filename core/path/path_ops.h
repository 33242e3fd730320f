#pragma once

// Platform-neutral path text operations on Unix path texts, as pages use them: the separator is
// "/", "\" is an ordinary character. Every function works on the text alone, except `resolve`,
// which reads the current working directory.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/error.h"

namespace arvel::path_ops {

enum class ComponentKind { Root, CurDir, ParentDir, Normal };

// One component of a path text and where its text starts in that text.
struct Component {
  ComponentKind kind;
  std::string_view text;
  std::size_t begin = 0;
};

// Splits `path` as any Unix system does: a leading "/" is the root; repeated "/" collapse; "."
// components are dropped except that a leading "." of a relative path is a current-directory
// component; ".." is a parent-directory component.
[[nodiscard]] std::vector<Component> components(std::string_view path);

// `base` extended by `relative`: an absolute `relative` replaces `base`; otherwise it is appended
// after a "/" unless `base` is empty or already ends with one. An empty `relative` leaves `base`
// as it is, so no trailing separator is ever added.
[[nodiscard]] std::string push(std::string base, std::string_view relative);

// The logical normalization without absolutizing: "." dropped, ".." removes the previous
// component (nothing above the root or an empty result), ordinary components appended as text.
[[nodiscard]] std::string normalize_logical(std::string_view path);

// The entries joined with "/" (an entry that already ends with "/" or "\" gets none), normalized
// logically; "." when that leaves nothing.
[[nodiscard]] std::string join(const std::vector<std::string>& paths);

// The logical normalization with the forms pages expect: "." and ".." stay, a trailing separator
// of the input is kept, and a relative input that normalizes to nothing but ends with a separator
// gives "./" (never the root).
[[nodiscard]] std::string normalize(std::string_view path);

// `cwd` with each entry pushed in turn, then normalized: the result is absolute when `cwd` is.
[[nodiscard]] std::string resolve_from(std::string_view cwd, const std::vector<std::string>& paths);
// The same from the process's current working directory (`CurrentDir` when it cannot be read).
[[nodiscard]] Result<std::string> resolve(const std::vector<std::string>& paths);

// The path without its last component; `NoParent` for "/" and the empty text.
[[nodiscard]] Result<std::string> dirname(std::string_view path);
// The text after the last dot of the last ordinary component, when that dot is not its first
// character; `NoExtension` otherwise.
[[nodiscard]] Result<std::string> extname(std::string_view path);
// The last ordinary component, with `ext` removed from its end when it ends with it;
// `NoBasename` when the path has no such component.
[[nodiscard]] Result<std::string> basename(std::string_view path,
                                           const std::optional<std::string>& ext);
// True when the path begins with "/".
[[nodiscard]] bool is_absolute(std::string_view path);

// A path rewritten into one that stays inside the resource directory: the root becomes "_root_",
// ".." becomes "_up_", "." is dropped, ordinary components stay.
[[nodiscard]] std::string resource_relative(std::string_view path);

}  // namespace arvel::path_ops
