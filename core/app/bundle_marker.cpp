#include "core/app/bundle_marker.h"

#include <array>
#include <utility>

extern "C" {
// Exported, kept by the compiler and the linker, and placed alone in its own section so that a
// packager can find and overwrite it.
__attribute__((used, visibility("default"), section("arvbndl"), aligned(16)))
ArvelBundleTypeRecord __ARVEL_BUNDLE_TYPE = {"UNK", 3};  // NOLINT(bugprone-reserved-identifier)
}

namespace arvel {

std::string_view bundle_type_from_marker(std::string_view marker) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> k_codes = {{
      {"DEB", "deb"},
      {"RPM", "rpm"},
      {"APP", "appimage"},
      {"MSI", "msi"},
      {"NSS", "nsis"},
  }};
  if (marker.size() != 3) return "app";
  for (const auto& [code, name] : k_codes) {
    if (marker == code) return name;
  }
  return "app";
}

std::string_view current_bundle_type() {
  const volatile ArvelBundleTypeRecord& record = __ARVEL_BUNDLE_TYPE;
  const char* text = record.text;
  const std::uint64_t length = record.length;
  if (length != 3 || text == nullptr) return "app";
  return bundle_type_from_marker(std::string_view(text, 3));
}

}  // namespace arvel
