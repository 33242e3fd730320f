#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace arvel {

// The normalised text form of an asset path: a path that does not start with "/" is put under
// the root ("index.html" becomes "/index.html"; "./a" becomes "/./a", dot segments are kept),
// and byte sequences that are not UTF-8 become U+FFFD. Keys compare as their text.
class AssetKey {
 public:
  // `path` is taken as raw bytes (a file-system path or a decoded URL path).
  explicit AssetKey(std::string_view path);

  [[nodiscard]] const std::string& str() const { return m_text; }

  friend bool operator==(const AssetKey&, const AssetKey&) = default;
  friend std::strong_ordering operator<=>(const AssetKey&, const AssetKey&) = default;

 private:
  std::string m_text;
};

}  // namespace arvel
