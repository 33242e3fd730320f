#include "core/app/bundle_marker.h"

#include <array>
#include <utility>

extern "C" {
// The marker text's storage, in a section of its own so that a packager finds it (and its size)
// in a stripped executable too, and rewrites it in place: the record's pointer then needs no new
// relocation. Not a string literal, so the compiler never shares it with another "UNK".
__attribute__((used, section("arvbndl.marker"), aligned(16)))
const char __ARVEL_BUNDLE_TYPE_TEXT[16] = "UNK";  // NOLINT(bugprone-reserved-identifier)

// Exported, kept by the compiler and the linker, and placed alone in its own section so that a
// packager can find and overwrite it.
__attribute__((used, visibility("default"), section("arvbndl"), aligned(16)))
ArvelBundleTypeRecord __ARVEL_BUNDLE_TYPE = {__ARVEL_BUNDLE_TYPE_TEXT, 3};  // NOLINT(bugprone-reserved-identifier)
}

namespace arvel {

config::BundleType bundle_type_from_marker(std::string_view marker) {
  using config::BundleType;
  static constexpr std::array<std::pair<std::string_view, BundleType>, 5> k_codes = {{
      {"DEB", BundleType::Deb},
      {"RPM", BundleType::Rpm},
      {"APP", BundleType::AppImage},
      {"MSI", BundleType::Msi},
      {"NSS", BundleType::Nsis},
  }};
  if (marker.size() != 3) return BundleType::App;
  for (const auto& [code, type] : k_codes) {
    if (marker == code) return type;
  }
  return BundleType::App;
}

config::BundleType current_bundle_type() {
  const volatile ArvelBundleTypeRecord& record = __ARVEL_BUNDLE_TYPE;
  const char* text = record.text;
  const std::uint64_t length = record.length;
  if (length != 3 || text == nullptr) return config::BundleType::App;
  return bundle_type_from_marker(std::string_view(text, 3));
}

}  // namespace arvel
