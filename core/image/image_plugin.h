#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The "image" command set: images a page creates from RGBA pixels live in its web view's resource
// table and are named by resource id.
[[nodiscard]] std::shared_ptr<Plugin> make_image_plugin();

// The rejection of `from_bytes` and `from_path`: this build decodes no image files.
[[nodiscard]] std::string image_decoding_not_supported(std::string_view command);

}  // namespace arvel
