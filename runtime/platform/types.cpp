/*
 * Implements size clamping for window constraints and case-insensitive header lookup for HTTP
 * requests and responses. Both header methods share one linear search that returns the first
 * matching pair, as a view into the object's own header strings.
 */
#include "runtime/platform/types.h"

#include <algorithm>
#include <cctype>

namespace arvel::runtime::platform {
namespace {

// Compares byte by byte through std::tolower, with each char cast to unsigned char so negative
// values stay valid arguments; a length mismatch fails before any comparison.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string_view> find_header(
    const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name) {
  // Later duplicates of the same name are never reached; the first match wins.
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace

// Minimums are applied before maximums, so a maximum below a minimum wins. Example: physical
// min_width 800 at scale 2 becomes 400 logical, so width 300 becomes 400.
LogicalSize WindowSizeConstraints::clamp(LogicalSize size, double scale_factor) const {
  // Physical limits are turned into logical ones at the window's scale factor.
  auto logical = [&](std::optional<double> v) -> std::optional<double> {
    if (!v) return std::nullopt;
    return physical ? *v / scale_factor : *v;
  };
  if (auto min = logical(min_width)) size.width = std::max(size.width, *min);
  if (auto min = logical(min_height)) size.height = std::max(size.height, *min);
  if (auto max = logical(max_width)) size.width = std::min(size.width, *max);
  if (auto max = logical(max_height)) size.height = std::min(size.height, *max);
  return size;
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  return find_header(headers, name);
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  return find_header(headers, name);
}

}  // namespace arvel::runtime::platform
