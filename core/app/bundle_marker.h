#pragma once

#include <cstdint>
#include <string_view>

#include "utils/config/bundle_config.h"

// The bundle-type marker: a 16-byte record (pointer to the marker text, then its length) alone in
// the data section "arvbndl" of the executable. As built it names "UNK"; a packaging step
// overwrites the record in the finished executable with a 3-byte code ("DEB", "RPM", "APP",
// "MSI", "NSS") that names the kind of package the program was shipped in.
struct ArvelBundleTypeRecord {
  const char* text;
  std::uint64_t length;
};
static_assert(sizeof(ArvelBundleTypeRecord) == 16);

extern "C" {
// Read through a volatile access: the packager changes it after the compiler has seen it.
extern ArvelBundleTypeRecord __ARVEL_BUNDLE_TYPE;  // NOLINT(bugprone-reserved-identifier)
}

namespace arvel {

// The bundle type a marker names: "DEB", "RPM", "APP", "MSI", "NSS" give deb, rpm, appimage, msi
// and nsis; anything else (a marker whose length is not 3 included) gives app.
[[nodiscard]] config::BundleType bundle_type_from_marker(std::string_view marker);

// The bundle type of the running program, read from its marker.
[[nodiscard]] config::BundleType current_bundle_type();

}  // namespace arvel
