/*
 * Normalises a raw path into key text; an empty path gives "/".
 */
#include "utils/assets/asset_key.h"

#include "utils/utf8_lossy.h"

#include <cstdint>

namespace arvel {

AssetKey::AssetKey(std::string_view path) {
  if (path.starts_with('/')) {
    m_text = to_utf8_lossy(path);
  } else {
    m_text = "/" + to_utf8_lossy(path);
  }
}

}  // namespace arvel
