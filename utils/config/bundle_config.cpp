/*
 * Names a bundle type by indexing a table with the enumerator value, so the table must keep the
 * enumeration's order.
 */
#include "utils/config/bundle_config.h"

#include <array>

namespace arvel::config {

std::string_view bundle_type_name(BundleType type) {
  static constexpr std::array<std::string_view, 7> names = {"deb",  "rpm", "appimage", "msi",
                                                            "nsis", "app", "dmg"};
  return names[static_cast<std::size_t>(type)];
}

}  // namespace arvel::config
