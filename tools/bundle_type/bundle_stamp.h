#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace arvel::tools {

// Writes the bundle-type marker of an executable built on the framework, as a packaging step does
// after the program is linked: the marker text ("DEB", "RPM", "APP", "MSI", "NSS") goes into the
// text storage that the record in the "arvbndl" section points to, and the record's length field
// takes its length. The pointer itself is left alone, so a position-independent executable needs
// no change to its relocations. Works on 64-bit little-endian ELF files, stripped or not.
[[nodiscard]] std::expected<void, std::string> stamp_bundle_type(const std::string& path,
                                                                 std::string_view marker);

// The marker an executable carries now.
[[nodiscard]] std::expected<std::string, std::string> read_bundle_type(const std::string& path);

}  // namespace arvel::tools
